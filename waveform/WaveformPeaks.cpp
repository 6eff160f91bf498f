#include "WaveformPeaks.h"

#include "ReadableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

namespace {

constexpr qsizetype HeaderBytes = 24;
constexpr qint32 Version = 2;
constexpr qint32 MaxSampleRate = 1000000;

QString Tr(const char* text) {
    return QCoreApplication::translate("WaveformPeaks", text);
}

template <typename T> T Field(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<T>(bytes.constData() + at);
}

} // namespace

std::optional<WaveformPeaks> WaveformPeaks::Read(const QString& path, QString& cause) {
    QFile file;
    if (const QString problem = ReadableFile::Open(path, file); !problem.isEmpty()) {
        cause = problem;
        return std::nullopt;
    }
    const QByteArray header = file.read(HeaderBytes);
    const auto foreign = [&cause] {
        cause = Tr("the peaks file is damaged or of another kind");
        return std::nullopt;
    };
    if (header.size() != HeaderBytes)
        return foreign();
    WaveformPeaks peaks;
    peaks.sampleRate = Field<qint32>(header, 8);
    peaks.samplesPerPixel = Field<qint32>(header, 12);
    const quint32 buckets = Field<quint32>(header, 16);
    if (Field<qint32>(header, 0) != Version || Field<quint32>(header, 4) != 0 ||
        Field<qint32>(header, 20) != 1 || peaks.sampleRate <= 0 ||
        peaks.sampleRate > MaxSampleRate || peaks.samplesPerPixel <= 0 ||
        file.size() != HeaderBytes + 4 * qint64(buckets))
        return foreign();
    const QByteArray body = file.readAll();
    if (body.size() != 4 * qint64(buckets))
        return foreign();
    peaks.mins.resize(buckets);
    peaks.maxs.resize(buckets);
    for (quint32 i = 0; i < buckets; ++i) {
        peaks.mins[i] = Field<qint16>(body, 4 * qsizetype(i));
        peaks.maxs[i] = Field<qint16>(body, 4 * qsizetype(i) + 2);
    }
    return peaks;
}
