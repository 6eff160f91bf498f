#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

// Reading back what the tests had libmpv write to a WAVE file.
namespace PcmFile {

// A 16-bit PCM WAVE file as libmpv's file output writes it (plain or extensible format), one vector per channel, -1..1; the
// data runs to the end of the file whatever its header says.
struct Pcm {
    int sampleRate = 0;
    QList<std::vector<double>> channels;
    double Seconds() const {
        return sampleRate > 0 && !channels.isEmpty() ? double(channels.first().size()) / sampleRate
                                                     : 0;
    }
};

// The little-endian value at the offset, 0 beyond the end.
template <typename T> T Little(const QByteArray& bytes, qsizetype at) {
    T value{};
    if (at >= 0 && at + qsizetype(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + at, sizeof(T));
    return qFromLittleEndian(value);
}

inline Pcm ReadPcm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Pcm pcm;
    int channels = 1;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = Little<quint32>(bytes, at + 4);
        if (id == "fmt ") {
            channels = std::max<int>(1, Little<quint16>(bytes, at + 10));
            pcm.sampleRate = static_cast<int>(Little<quint32>(bytes, at + 12));
            if (Little<quint16>(bytes, at + 22) != 16)
                return {};
        } else if (id == "data") {
            for (int c = 0; c < channels; ++c)
                pcm.channels.append(std::vector<double>{});
            for (qsizetype i = at + 8; i + 2 * channels <= bytes.size(); i += 2 * channels) {
                for (int c = 0; c < channels; ++c)
                    pcm.channels[c].push_back(Little<qint16>(bytes, i + 2 * c) / 32768.0);
            }
            return pcm;
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return pcm;
}

} // namespace PcmFile
