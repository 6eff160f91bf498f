/*
 * Turns a peaks file into two arrays of 16-bit values. The file is a 24-byte header followed by a
 * low and a high value for each bucket, all little-endian. The header is checked in full before
 * the body is read, and every refusal sets cause.
 */
#include "WaveformPeaks.h"

#include "ReadableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::size_t HeaderBytes = 24;
constexpr qint32 Version = 2;
constexpr qint32 MaxSampleRate = 1000000;

QString Tr(const char* text) {
    return QCoreApplication::translate("WaveformPeaks", text);
}

// The caller makes sure that sizeof(T) bytes follow at; nothing is checked here.
template <typename T> T Field(const char* bytes, std::size_t at) {
    return qFromLittleEndian<T>(bytes + at);
}

} // namespace

std::optional<WaveformPeaks> WaveformPeaks::Read(const QString& path, QString& cause) {
    QFile file;
    if (const QString problem = ReadableFile::Open(path, file); !problem.isEmpty()) {
        cause = problem;
        return std::nullopt;
    }
    std::array<char, HeaderBytes> header{};
    const auto foreign = [&cause] {
        cause = Tr("the peaks file is damaged or of another kind");
        return std::nullopt;
    };
    if (file.read(header.data(), qint64(HeaderBytes)) != qint64(HeaderBytes))
        return foreign();
    WaveformPeaks peaks;
    peaks.sampleRate = Field<qint32>(header.data(), 8);
    peaks.samplesPerPixel = Field<qint32>(header.data(), 12);
    const quint32 buckets = Field<quint32>(header.data(), 16);
    // At 44100 Hz a bucket must hold 441 samples, and rates under 100 give 1. Ten buckets need a
    // file of exactly 24 + 40 = 64 bytes.
    if (Field<qint32>(header.data(), 0) != Version || Field<quint32>(header.data(), 4) != 0 ||
        Field<qint32>(header.data(), 20) != 1 || peaks.sampleRate <= 0 ||
        peaks.sampleRate > MaxSampleRate ||
        peaks.samplesPerPixel != std::max(1, peaks.sampleRate / 100) || buckets > MaxBuckets ||
        file.size() != qint64(HeaderBytes) + 4 * qint64(buckets))
        return foreign();
    // Allocated only now that the count has been held to MaxBuckets and to the file's real length.
    std::vector<char> body(4 * std::size_t(buckets));
    if (file.read(body.data(), qint64(body.size())) != qint64(body.size()))
        return foreign();
    peaks.mins.resize(buckets);
    peaks.maxs.resize(buckets);
    for (std::size_t i = 0; i < buckets; ++i) {
        peaks.mins[i] = Field<qint16>(body.data(), 4 * i);
        peaks.maxs[i] = Field<qint16>(body.data(), 4 * i + 2);
    }
    return peaks;
}
