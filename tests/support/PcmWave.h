#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

// WAVE files for the tests and benchmarks to play, decode and measure: the plain 44-byte header
// (a 16-byte "fmt " chunk, no "fact" chunk, data at once) and interleaved samples. Header and
// samples come apart so that a caller can announce more data than it writes (a cut-off or sparse
// file) or write an hour in blocks.
namespace PcmWave {

enum class Encoding { Unsigned8, Signed16, Signed24, Float32 };

struct Format {
    quint32 sampleRate = 8000;
    quint16 channels = 1;
    Encoding encoding = Encoding::Signed16;
};

inline int BytesPerSample(Encoding encoding) {
    switch (encoding) {
    case Encoding::Unsigned8:
        return 1;
    case Encoding::Signed16:
        return 2;
    case Encoding::Signed24:
        return 3;
    case Encoding::Float32:
        return 4;
    }
    return 0;
}

namespace Detail {
template <typename T> void Append(QByteArray& bytes, T value) {
    char raw[sizeof value];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof value);
}
} // namespace Detail

// The header of a file whose data chunk announces dataBytes, whatever follows it.
inline QByteArray Header(quint32 dataBytes, const Format& format = {}) {
    const auto bytes = quint16(BytesPerSample(format.encoding));
    QByteArray header;
    header.append("RIFF", 4);
    Detail::Append(header, quint32(36 + dataBytes));
    header.append("WAVEfmt ", 8);
    Detail::Append(header, quint32(16));
    Detail::Append(header, quint16(format.encoding == Encoding::Float32 ? 3 : 1));
    Detail::Append(header, format.channels);
    Detail::Append(header, format.sampleRate);
    Detail::Append(header, quint32(format.sampleRate * format.channels * bytes));
    Detail::Append(header, quint16(format.channels * bytes));
    Detail::Append(header, quint16(8 * bytes));
    header.append("data", 4);
    Detail::Append(header, dataBytes);
    return header;
}

// Samples as the encoding stores them, in the order given (frame by frame for more than one
// channel): 8-bit unsigned 0..255 with 128 for silence, 16- and 24-bit signed, and 32-bit float
// holding the value times 2^-15.
inline QByteArray Stored(const std::vector<int>& samples, Encoding encoding = Encoding::Signed16) {
    const int bytes = BytesPerSample(encoding);
    QByteArray data;
    data.reserve(qsizetype(samples.size()) * bytes);
    for (const int sample : samples) {
        char raw[4];
        if (encoding == Encoding::Float32)
            qToLittleEndian(float(sample) / 32768.0f, raw);
        else
            qToLittleEndian(qint32(sample), raw);
        data.append(raw, bytes);
    }
    return data;
}

// Channels of equal length in -1..1 as interleaved 16-bit samples; full scale is 32767 and
// anything beyond it clips.
inline QByteArray Signed16(const QList<std::vector<double>>& channels) {
    const std::size_t frames = channels.isEmpty() ? 0 : channels.first().size();
    QByteArray data;
    data.reserve(qsizetype(frames) * channels.size() * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        for (const auto& channel : channels)
            Detail::Append(data, qint16(std::lround(std::clamp(channel[i], -1.0, 1.0) * 32767)));
    }
    return data;
}

// A whole file of the data; missingBytes more announced than given make a cut-off file.
inline QByteArray Wave(const QByteArray& data, const Format& format = {},
                       quint32 missingBytes = 0) {
    return Header(quint32(data.size()) + missingBytes, format) + data;
}

// A 16-bit file of channels in -1..1 (see Signed16).
inline QByteArray Wave16(const QList<std::vector<double>>& channels, quint32 sampleRate) {
    return Wave(Signed16(channels), {sampleRate, quint16(channels.size())});
}

// Seconds of 16-bit mono silence.
inline QByteArray Silence(double seconds, quint32 sampleRate = 8000) {
    const auto frames = qsizetype(std::lround(seconds * sampleRate));
    return Wave(QByteArray(frames * 2, '\0'), {sampleRate});
}

// False when the file cannot be made or takes less than all of the bytes.
inline bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace PcmWave
