/*
 * Converts a VOX file to an 8-bit WAVE file in one pass and derives the matching file names. The
 * source's size is taken once, before anything is written, because the header comes first and must
 * state the final length; the loop then decodes exactly that many bytes, two samples from each.
 * One decoder serves the whole file, since its state carries over from chunk to chunk. Failures
 * return a translated reason, success an empty text.
 */
#include "VVTools.h"

#include "VoxDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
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
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 2000 samples give 2036.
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

// True when both names lead to one existing file, also through symbolic links.
bool IsSameFile(const QString& first, const QString& second) {
    // The canonical path is empty for a file that does not exist, so a destination yet to be
    // created never counts as the source.
    const QString canonical = QFileInfo(second).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(first).canonicalFilePath();
}

} // namespace

QString Vox2Wav(const QString& SourceFile, const QString& DestFile) {
    QFile in(SourceFile);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QCoreApplication::translate("VVTools", "Cannot open %1: %2")
            .arg(SourceFile, in.errorString());
    if (in.isSequential())
        return QCoreApplication::translate("VVTools", "Cannot convert %1: not a regular file.")
            .arg(SourceFile);
    const qint64 voxBytes = in.size();
    if (voxBytes > MaxVoxBytes)
        return QCoreApplication::translate(
                   "VVTools", "Cannot convert %1: a VOX file of more than %L2 bytes does not fit "
                              "in a WAVE file.")
            .arg(SourceFile)
            .arg(MaxVoxBytes);
    if (IsSameFile(SourceFile, DestFile))
        return QCoreApplication::translate("VVTools", "Cannot convert %1 into itself.")
            .arg(SourceFile);

    // Writes go to a temporary file until commit, so every early return below leaves an existing
    // destination as it was.
    QSaveFile out(DestFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QCoreApplication::translate("VVTools", "Cannot create %1: %2")
            .arg(DestFile, out.errorString());
    const QString writeError = QCoreApplication::translate("VVTools", "Cannot write %1: %2");
    // The product fits 32 bits only because of the check against MaxVoxBytes above; keep that
    // check first.
    const QByteArray header = WaveHeader(quint32(2 * voxBytes));
    if (out.write(header) != header.size())
        return writeError.arg(DestFile, out.errorString());

    std::vector<uchar> vox(static_cast<std::size_t>(ReadChunkBytes));
    std::vector<uchar> wave(2 * vox.size());
    VoxDecoder decoder;
    for (qint64 remaining = voxBytes; remaining > 0;) {
        // Asking for no more than remaining ignores bytes appended since the size was taken, which
        // the header does not count.
        const qint64 got =
            in.read(reinterpret_cast<char*>(vox.data()), std::min(remaining, ReadChunkBytes));
        if (got < 0)
            return QCoreApplication::translate("VVTools", "Cannot read %1: %2")
                .arg(SourceFile, in.errorString());
        // An early end would leave fewer samples than the header promises, so the conversion fails
        // instead.
        if (got == 0)
            return QCoreApplication::translate(
                       "VVTools", "Cannot convert %1: it shrank during the conversion.")
                .arg(SourceFile);
        decoder.Decode(vox.data(), got, wave.data());
        if (out.write(reinterpret_cast<const char*>(wave.data()), 2 * got) != 2 * got)
            return writeError.arg(DestFile, out.errorString());
        remaining -= got;
    }
    // Only here does the new file replace the destination; write errors can still surface at this
    // point.
    if (!out.commit())
        return writeError.arg(DestFile, out.errorString());
    return {};
}

bool HasVoxEnding(const QString& fileName) {
    return fileName.endsWith(VoxEnding, Qt::CaseInsensitive);
}

QString WaveNameFor(const QString& voxFileName) {
    // The ending is replaced in any letter case, otherwise .wav is added: "memo.VOX" gives
    // "memo.wav", "memo.raw" gives "memo.raw.wav".
    const QString stem =
        HasVoxEnding(voxFileName) ? voxFileName.chopped(VoxEnding.size()) : voxFileName;
    return stem + WaveEnding;
}

} // namespace VVTools
