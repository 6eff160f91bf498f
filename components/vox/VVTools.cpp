/*
 * Converts VOX audio to WAVE files and maps the names of one to the other. Vox2Wav checks the
 * source, writes a header computed from the source's size, then streams chunks through one
 * VoxDecoder into an AtomicFile, and only the final Commit puts the result in place. Because the
 * header goes out before the samples, the loop must deliver exactly the number of bytes it
 * promised.
 */
#include "VVTools.h"

#include "AtomicFile.h"
#include "FileNames.h"
#include "ReadableFile.h"
#include "VoxDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace VVTools {
namespace {

constexpr qint64 ReadChunkBytes = 64 * 1024;
constexpr quint32 SamplesPerSecond = 8000;
const QLatin1String VoxEnding(".vox");
const QLatin1String WaveEnding(".wav");

// The 44-byte header of an 8-bit unsigned mono PCM WAVE file holding dataBytes samples.
QByteArray WaveHeader(quint32 dataBytes) {
    QByteArray header;
    const auto put16 = [&header](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        header.append(bytes, 2);
    };
    const auto put32 = [&header](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        header.append(bytes, 4);
    };
    header.append("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, hence 44 - 8 = 36 plus the samples:
    // 100 VOX bytes give 200 samples and a size of 236.
    put32(36 + dataBytes);
    header.append("WAVE");
    header.append("fmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // channels
    put32(SamplesPerSecond);
    put32(SamplesPerSecond); // bytes per second
    put16(1);                // block alignment
    put16(8);                // bits per sample
    header.append("data");
    put32(dataBytes);
    return header;
}

} // namespace

QString Vox2Wav(const QString& SourceFile, const QString& DestFile,
                const std::atomic<bool>* cancelled) {
    QFile in;
    if (const QString cause = ReadableFile::Open(SourceFile, in); !cause.isEmpty())
        return QCoreApplication::translate("VVTools", "Cannot open %1: %2").arg(SourceFile, cause);
    const qint64 voxBytes = in.size();
    // At the limit the samples take 2 * 2147483629 = 4294967258 bytes, and with 36 added the RIFF
    // size is 4294967294. One more VOX byte would make it 4294967296 and wrap the 32-bit field to
    // 0.
    if (voxBytes > MaxVoxBytes)
        return QCoreApplication::translate(
                   "VVTools", "Cannot convert %1: a VOX file of more than %L2 bytes does not fit "
                              "in a WAVE file.")
            .arg(SourceFile)
            .arg(MaxVoxBytes);
    if (ReadableFile::IsSameFile(SourceFile, DestFile))
        return QCoreApplication::translate("VVTools", "Cannot convert %1 into itself.")
            .arg(SourceFile);

    AtomicFile out;
    if (!out.Open(DestFile))
        return QCoreApplication::translate("VVTools", "Cannot create %1: %2")
            .arg(DestFile, out.ErrorString());
    const QString writeError = QCoreApplication::translate("VVTools", "Cannot write %1: %2");
    if (!out.Write(WaveHeader(quint32(2 * voxBytes))))
        return writeError.arg(DestFile, out.ErrorString());

    std::vector<uchar> vox(static_cast<std::size_t>(ReadChunkBytes));
    std::vector<uchar> wave(2 * vox.size());
    // Lives outside the loop because the predicted sample and step index carry over from chunk to
    // chunk.
    VoxDecoder decoder;
    // Counts down from the size the header was built from, so bytes appended to the source
    // meanwhile are not converted.
    for (qint64 remaining = voxBytes; remaining > 0;) {
        if (cancelled != nullptr && cancelled->load())
            return QCoreApplication::translate("VVTools", "The conversion of %1 was cancelled.")
                .arg(SourceFile);
        const qint64 got =
            in.read(reinterpret_cast<char*>(vox.data()), std::min(remaining, ReadChunkBytes));
        if (got < 0)
            return QCoreApplication::translate("VVTools", "Cannot read %1: %2")
                .arg(SourceFile, in.errorString());
        // The header already promises more samples, and since remaining would no longer fall,
        // going on would loop forever.
        if (got == 0)
            return QCoreApplication::translate(
                       "VVTools", "Cannot convert %1: it shrank during the conversion.")
                .arg(SourceFile);
        decoder.Decode(vox.data(), got, wave.data());
        if (!out.Write(reinterpret_cast<const char*>(wave.data()), 2 * got))
            return writeError.arg(DestFile, out.ErrorString());
        remaining -= got;
    }
    if (!out.Commit())
        return writeError.arg(DestFile, out.ErrorString());
    return {};
}

bool HasVoxEnding(const QString& fileName) {
    return fileName.endsWith(VoxEnding, Qt::CaseInsensitive);
}

QString WaveNameFor(const QString& voxFileName) {
    // Chops by length, so any letter case goes: "Memo.VOX" gives "Memo.wav", while "memo.txt"
    // gives "memo.txt.wav".
    const QString stem =
        HasVoxEnding(voxFileName) ? voxFileName.chopped(VoxEnding.size()) : voxFileName;
    return stem + WaveEnding;
}

bool IsConvertedWave(const QString& waveFileName) {
    // Compared in exact case because WaveNameFor only produces a lower-case ending.
    if (!waveFileName.endsWith(WaveEnding))
        return false;
    const QString stem = waveFileName.chopped(WaveEnding.size());
    // Every spelling of the VOX ending that WaveNameFor turns into this name.
    for (const char* ending : {".vox", ".voX", ".vOx", ".vOX", ".Vox", ".VoX", ".VOx", ".VOX"})
        if (access(FileNames::Encode(stem + QLatin1String(ending)).constData(), F_OK) == 0)
            return true;
    return false;
}

} // namespace VVTools
