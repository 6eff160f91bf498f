/*
 * Stores finished peaks as a binary file and joins that step to a decoder passed in by the caller.
 * Decoding is completed before the output is opened, so a failed decode never touches it. The
 * bytes are gathered in memory and written in blocks, and the return on a failed write skips the
 * final commit.
 */
#include "PeaksFile.h"

#include "AtomicFile.h"
#include "ReadableFile.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>

namespace Peaks {
namespace {

constexpr qint32 FormatVersion = 2;
constexpr quint32 SixteenBitFlags = 0;
constexpr qint32 MonoChannels = 1;
constexpr qint64 BucketsPerWrite = 16 * 1024;

QString Tr(const char* text) {
    return QCoreApplication::translate("Peaks", text);
}

// The type of the value sets its width in the file, so callers cast to exactly the size the format
// asks for.
template <typename Value> void Append(QByteArray& bytes, Value value) {
    char little[sizeof(Value)];
    qToLittleEndian(value, little);
    bytes.append(little, qsizetype(sizeof little));
}

} // namespace

QString WriteDatFile(const Waveform& waveform, const QString& fileName) {
    const qint64 buckets = waveform.peaks.End();
    AtomicFile out;
    if (!out.Open(fileName))
        return Tr("Cannot create %1: %2").arg(fileName, out.ErrorString());
    QByteArray bytes;
    Append(bytes, FormatVersion);
    Append(bytes, SixteenBitFlags);
    Append(bytes, qint32(waveform.sampleRate));
    Append(bytes, qint32(waveform.samplesPerPixel));
    Append(bytes, quint32(buckets));
    Append(bytes, MonoChannels);
    // The header is still waiting in bytes here, so the second condition writes it even when there
    // are no buckets. Otherwise it goes out with the first block: 24 bytes and up to 16384 buckets
    // of 4 bytes, 65560 in all.
    for (qint64 bucket = 0; bucket < buckets || !bytes.isEmpty();) {
        for (const qint64 stop = std::min(buckets, bucket + BucketsPerWrite); bucket < stop;
             ++bucket) {
            const Peak peak = waveform.peaks.At(bucket);
            Append(bytes, peak.min);
            Append(bytes, peak.max);
        }
        if (!out.Write(bytes))
            return Tr("Cannot write %1: %2").arg(fileName, out.ErrorString());
        bytes.clear();
    }
    if (!out.Commit())
        return Tr("Cannot write %1: %2").arg(fileName, out.ErrorString());
    return {};
}

QString MakeDatFile(const QString& inputFile, const QString& outputFile, const Progress& progress,
                    const Partial& partial, const Decoder& decode) {
    if (ReadableFile::IsSameFile(inputFile, outputFile))
        return Tr("Cannot write %1: it is the input file.").arg(outputFile);
    Waveform waveform;
    // Reading is nearly all of the work; the last hundredth waits for the file to be in place.
    const auto report = [&progress](double fraction) {
        if (progress)
            progress(fraction);
    };
    QString error = decode(
        inputFile, waveform, [&report](double fraction) { report(std::min(fraction, 0.99)); },
        partial);
    if (error.isEmpty())
        error = WriteDatFile(waveform, outputFile);
    if (error.isEmpty())
        report(1.0);
    return error;
}

} // namespace Peaks
