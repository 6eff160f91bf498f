/*
 * Generates audio files, runs auralis-peaks on them and checks its output file, standard output,
 * error messages and exit code. Where the samples are known, As16 and Peaks work out the exact
 * buckets to expect; for compressed input FfmpegSamples decodes the same file and the comparison
 * allows a tolerance. ReadDat turns the written file into a DatFile, whose pairs are then compared
 * bucket by bucket. Each test run makes its own temporary folder, so no files pass from one to
 * another. Tests that need the ffmpeg program skip themselves where it is not installed.
 */
#include "support/PcmWave.h"
#include "support/ProgramRun.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <vector>

// auralis-peaks, run as a separate process on generated audio files.
namespace {

// The extremes of one bucket as 16-bit sample values; min equals max when the bucket holds a
// single frame or a constant signal.
struct Pair {
    int min = 0;
    int max = 0;
    bool operator==(const Pair& other) const { return min == other.min && max == other.max; }
};

// "bucket 7: -12..30, expected -12..31", for a failure's message.
QString BucketText(std::size_t bucket, const Pair& found, const Pair& expected) {
    return QStringLiteral("bucket %1: %2..%3, expected %4..%5")
        .arg(bucket)
        .arg(found.min)
        .arg(found.max)
        .arg(expected.min)
        .arg(expected.max);
}

// The output file as read back. The count comes from the header and pairs from the body, so count
// can be above 0 while pairs is empty; a test that indexes pairs has to check its size first.
struct DatFile {
    qint32 version = -1;
    quint32 flags = 1;
    qint32 sampleRate = 0;
    qint32 samplesPerPixel = 0;
    quint32 count = 0;
    qint32 channels = 0;
    std::vector<Pair> pairs;
};

// A file that cannot be opened gives the same empty array as an empty file; callers notice it by
// the checks they make on the content.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY2 and QCOMPARE return from this function only: a failure is recorded, but the calling
// test runs on. The file is closed on return, so a program started afterwards sees all of the
// data.
void WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(data), data.size());
}

// Reads the header field by field; a size that disagrees with the count leaves pairs empty.
DatFile ReadDat(const QString& path) {
    const QByteArray bytes = ReadFile(path);
    DatFile dat;
    QDataStream in(bytes);
    // QDataStream reads big-endian unless told otherwise.
    in.setByteOrder(QDataStream::LittleEndian);
    in >> dat.version >> dat.flags >> dat.sampleRate >> dat.samplesPerPixel >> dat.count >>
        dat.channels;
    // The header is six 4-byte fields, 24 bytes, and each bucket is two 16-bit values, 4 bytes: 6
    // buckets make 48 bytes. The product is taken in 64 bits because a count of 0x40000000 would
    // wrap to 0 in 32 bits and pass for an empty file.
    if (in.status() != QDataStream::Ok || bytes.size() != 24 + 4 * qint64(dat.count))
        return dat;
    for (quint32 i = 0; i < dat.count; ++i) {
        qint16 min = 0;
        qint16 max = 0;
        in >> min >> max;
        dat.pairs.push_back({min, max});
    }
    return dat;
}

using PcmWave::Encoding;

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after it. The test data needs it to carry an Encoding in a column.
Q_DECLARE_METATYPE(PcmWave::Encoding)

namespace {

// The sample as 16-bit, as the decoder's documentation states it for each encoding.
int As16(Encoding encoding, int stored) {
    switch (encoding) {
    case Encoding::Unsigned8:
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512, so full positive scale is not
        // reached.
        return (stored - 128) * 256;
    case Encoding::Signed16:
        return stored;
    case Encoding::Signed24:
        // Rounds down, as dropping the low byte does: -1 gives -1 and -257 gives -2, where an
        // integer division would give 0 and -1.
        return int(std::floor(stored / 256.0));
    case Encoding::Float32:
        // The stored number counts in steps of 1/32768, so 40000 stands for about 1.22 and is
        // clipped to 32767. Values within the 16-bit range come back unchanged.
        return std::clamp(int(std::lrint(double(float(stored) / 32768.0f) * 32768.0)), -32768,
                          32767);
    }
    return 0;
}

// Per bucket of samplesPerPixel frames: the extremes of the channels' mean, rounded toward zero.
std::vector<Pair> Peaks(const std::vector<int>& samples16, int channels, int samplesPerPixel) {
    std::vector<Pair> peaks;
    // Samples are interleaved by channel; a last frame that lacks a channel is dropped by the
    // division. No samples give no buckets.
    const std::size_t frames = samples16.size() / std::size_t(channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += samples16[frame * std::size_t(channels) + std::size_t(c)];
        // Integer division cuts toward zero: a stereo frame of -1 and -2 sums to -3 and gives -1,
        // not -2.
        const int mono = sum / channels;
        // A bucket opens on its first frame with that frame's value as both extremes. This has to
        // come before the updates below, which need a bucket at the back. With 417 frames and 80
        // per bucket, buckets open at frames 0, 80, 160, 240, 320 and 400, and the last one covers
        // 17 frames.
        if (frame % std::size_t(samplesPerPixel) == 0)
            peaks.push_back({mono, mono});
        peaks.back().min = std::min(peaks.back().min, mono);
        peaks.back().max = std::max(peaks.back().max, mono);
    }
    return peaks;
}

// Decodes with the ffmpeg program, from the start to the end, into 16-bit samples.
std::vector<int> FfmpegSamples(const QString& file) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-f", "s16le", "-"});
    // A program that does not start, takes too long or fails gives an empty list, so callers must
    // check that they got enough samples. QProcess gathers the output while waiting, so the pipe
    // cannot fill up and stall ffmpeg.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<int> samples;
    // The condition needs both bytes of a sample, so a lone last byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
    return samples;
}

// The Ogg checksum: CRC-32 with polynomial 0x04c11db7, not reflected, starting at 0.
quint32 OggChecksum(QByteArrayView page) {
    quint32 crc = 0;
    for (const char byte : page) {
        // Each byte enters at the top of the register and is shifted out bit by bit, highest
        // first. For the single byte 1 the register starts at 0x01000000, is 0x80000000 after
        // seven shifts, and the eighth leaves 0x04c11db7.
        crc ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Makes the last page of an Ogg stream claim the granule position (samples up to its end),
// with its checksum made again; false when the bytes end in no whole page.
bool SetLastGranule(QByteArray& ogg, quint64 granule) {
    // The search finds the last capture pattern, but those four bytes could also occur inside a
    // page's data; the size check below rejects such a match unless the lengths happen to add up.
    const qsizetype page = ogg.lastIndexOf("OggS");
    if (page < 0 || ogg.size() < page + 27)
        return false;
    // Byte 26 of the 27-byte page header counts the segments, and one length byte for each follows
    // it. The casts to quint8 keep values from 128 up positive where char is signed.
    const int segments = quint8(ogg[page + 26]);
    qsizetype size = 27 + segments;
    // The page is header, length table and the sum of the lengths: segments of 255 and 10 bytes
    // give 27 + 2 + 265 = 294. The bound on the index keeps a table that is cut short from being
    // read past the end.
    for (int segment = 0; segment < segments && page + 27 + segment < ogg.size(); ++segment)
        size += quint8(ogg[page + 27 + segment]);
    // The page has to reach exactly to the end of the bytes, because the checksum below is taken
    // from its start to the end of the array.
    if (page + size != ogg.size())
        return false;
    qToLittleEndian(granule, ogg.data() + page + 6);
    // The checksum covers its own field as zeros, so the field is cleared after the granule is set
    // and before the sum is computed.
    qToLittleEndian(quint32(0), ogg.data() + page + 22);
    qToLittleEndian(OggChecksum(QByteArrayView(ogg).sliced(page)), ogg.data() + page + 22);
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// _data at its end. QFETCH takes a column by name, and its type must be the one given to
// addColumn.
class TestPeaks : public QObject {
    Q_OBJECT

private:
    using Result = ProgramRun;

    // Arguments name files relative to the given folder. PEAKS_PROGRAM is a macro that the build
    // has to define as a string literal with the program's path.
    static Result Run(const QString& folder, const QStringList& arguments) {
        return ProgramRun::In(folder, QStringLiteral(PEAKS_PROGRAM), arguments, 120000);
    }

private Q_SLOTS:
    // Qt Test calls this before the other tests. Test mode redirects the user's data and settings
    // locations of QStandardPaths in this process; findExecutable still searches PATH.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void wavePeaksAreExact_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<int>("frames");
        // Handed to PcmWave::Wave only. The expected peaks are worked out from the frames
        // generated, so a row with missing bytes still expects each of those frames to count.
        QTest::addColumn<quint32>("missingBytes");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("samplesPerPixel");
        // Frame counts leave a partial last bucket unless stated.
        QTest::newRow("8 kHz mono 16-bit")
            << 8000 << 1 << Encoding::Signed16 << 80 * 5 + 17 << 0u << false << 80;
        QTest::newRow("44.1 kHz stereo 16-bit")
            << 44100 << 2 << Encoding::Signed16 << 441 * 4 + 1 << 0u << false << 441;
        QTest::newRow("8-bit unsigned, whole buckets")
            << 8000 << 1 << Encoding::Unsigned8 << 80 * 6 << 0u << false << 80;
        QTest::newRow("24-bit stereo")
            << 48000 << 2 << Encoding::Signed24 << 480 * 3 + 5 << 0u << false << 480;
        QTest::newRow("float stereo, beyond full scale")
            << 16000 << 2 << Encoding::Float32 << 160 * 3 + 9 << 0u << false << 160;
        // A hundredth of a second would be 220.5 samples here; the bucket is expected to take 220.
        QTest::newRow("22.05 kHz: whole samples per bucket")
            << 22050 << 1 << Encoding::Signed16 << 220 * 4 + 3 << 0u << false << 220;
        QTest::newRow("six channels")
            << 8000 << 6 << Encoding::Signed16 << 80 * 2 + 40 << 0u << false << 80;
        QTest::newRow("silence") << 8000 << 1 << Encoding::Signed16 << 8000 << 0u << true << 80;
        QTest::newRow("cut off: the data present")
            << 8000 << 1 << Encoding::Signed16 << 80 * 3 + 50 << 16000u << false << 80;
        // Read in pieces on several threads where the machine has several cores.
        QTest::newRow("long stereo")
            << 8000 << 2 << Encoding::Signed16 << 8000 * 95 + 17 << 0u << false << 80;
        QTest::newRow("long, cut off")
            << 8000 << 1 << Encoding::Signed16 << 8000 * 70 + 17 << 8000u * 50 * 2 << false << 80;
    }

    void wavePeaksAreExact() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(Encoding, encoding);
        QFETCH(int, frames);
        QFETCH(quint32, missingBytes);
        QFETCH(bool, silent);
        QFETCH(int, samplesPerPixel);
        // Values over the encoding's whole range, so that every bucket has its own extremes and
        // odd negative sums show the direction of rounding; the float encoding goes past full
        // scale to show the clipping.
        const int bits = encoding == Encoding::Float32 ? 17 : 8 * PcmWave::BytesPerSample(encoding);
        const qint64 range = qint64(1) << bits;
        const qint64 low = encoding == Encoding::Unsigned8 ? 0 : -range / 2;
        std::vector<int> stored;
        std::vector<int> as16;
        // A fixed start makes the samples the same in each run, so a failure can be repeated.
        quint32 state = 2000;
        for (int i = 0; i < frames * channels; ++i) {
            // The unsigned arithmetic wraps at 32 bits by design. The low 8 bits are shifted away
            // below because they repeat after few steps in a generator of this kind; the 24 bits
            // left just cover the range of 24-bit samples.
            state = state * 1664525u + 1013904223u;
            // Silence is the middle of the range, which is 128 for unsigned 8-bit samples; As16
            // turns it into 0.
            const int value = silent ? (encoding == Encoding::Unsigned8 ? 128 : 0)
                                     : int(low + qint64(state >> 8) % range);
            stored.push_back(value);
            as16.push_back(As16(encoding, value));
        }
        QTemporaryDir dir;
        WriteFile(dir.filePath("in.wav"),
                  PcmWave::Wave(PcmWave::Stored(stored, encoding),
                                {quint32(rate), quint16(channels), encoding}, missingBytes));

        const Result result = Run(dir.path(), {"in.wav", "out.dat"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
        const DatFile dat = ReadDat(dir.filePath("out.dat"));
        QCOMPARE(dat.version, 2);
        QCOMPARE(dat.flags, 0u);
        QCOMPARE(dat.sampleRate, rate);
        QCOMPARE(dat.samplesPerPixel, samplesPerPixel);
        QCOMPARE(dat.channels, 1);
        // Rounds up so that a partial last bucket counts: 417 frames at 80 give (417 + 79) / 80 =
        // 6, and 480 frames give 6 as well.
        QCOMPARE(dat.count, quint32((frames + samplesPerPixel - 1) / samplesPerPixel));
        const std::vector<Pair> expected = Peaks(as16, channels, samplesPerPixel);
        // Must come before the loop, which indexes pairs by the expected size; ReadDat leaves
        // pairs empty when the file's length is wrong.
        QCOMPARE(dat.pairs.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QVERIFY2(dat.pairs[i] == expected[i],
                     qPrintable(BucketText(i, dat.pairs[i], expected[i])));
        }
    }

    // Compressed files are decoded in stretches on several threads; the peaks must agree with
    // one decoder run from start to end, which the ffmpeg program stands in for. A value may
    // come from a neighbouring bucket at a seam between stretches, no further, and may differ by
    // the rounding of another decoder of the format (libsndfile's MP3 and Vorbis decoders are
    // not FFmpeg's).
    void compressedMatchesSequentialDecode_data() {
        // The last argument has to be the file name, since the test takes its input from there.
        QTest::addColumn<QStringList>("encode");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("twice"); // the file joined to itself: its timestamps start over
        QTest::newRow("MP3 stereo")
            << QStringList{"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "in.mp3"} << 2
            << false;
        QTest::newRow("Ogg Vorbis mono")
            << QStringList{"-ac", "1", "-c:a", "libvorbis", "in.ogg"} << 1 << false;
        QTest::newRow("MPEG-TS whose timestamps start over")
            << QStringList{"-ac", "1", "-c:a", "libmp3lame", "-f", "mpegts", "in.ts"} << 1 << true;
    }

    void compressedMatchesSequentialDecode() {
        QFETCH(QStringList, encode);
        QFETCH(int, channels);
        QFETCH(bool, twice);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("the ffmpeg program (Debian package ffmpeg) is not installed");
        QTemporaryDir dir;
        // A minute (several stretches) of a tone whose loudness jumps every 10 ms, so that a
        // stretch placed a bucket or more off shows.
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(dir.path());
        // One loudness step lasts 441 samples at 44100 per second, exactly one bucket, with an
        // amplitude between 0.1 and 0.9 of full scale. The output name in encode is relative, so
        // the working directory set above decides where it lands.
        ffmpeg.start(
            QStringLiteral("ffmpeg"),
            QStringList{"-v", "error", "-f", "lavfi", "-i",
                        "aevalsrc=sin(1000*2*PI*t)*(0.1+0.8*abs(sin(floor(t*100)*12.9898)))"
                        ":s=44100:d=60"} +
                encode);
        QVERIFY(ffmpeg.waitForFinished(120000));
        // An ffmpeg built without the encoder ends with an error, which skips the row instead of
        // failing it.
        if (ffmpeg.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("ffmpeg cannot encode: ") +
                             QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
        const QString input = encode.last();
        if (twice) {
            const QByteArray once = ReadFile(dir.filePath(input));
            WriteFile(dir.filePath(input), once + once);
        }

        const Result result = Run(dir.path(), {input, "out.dat"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
        const DatFile dat = ReadDat(dir.filePath("out.dat"));
        const std::vector<Pair> expected = Peaks(FfmpegSamples(dir.filePath(input)), channels, 441);
        // Catches a failed reference decode, which gives an empty list. Sixty seconds at 100
        // buckets per second are 6000, or 12000 when the file is joined to itself; padding from
        // the encoder may add some.
        QVERIFY(expected.size() >= (twice ? 12000u : 6000u));
        QCOMPARE(dat.pairs.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The bucket and its neighbours, cut off at both ends of the list: bucket 0 is
            // compared with buckets 0 and 1 only.
            const std::size_t first = i > 0 ? i - 1 : 0;
            const std::size_t last = std::min(i + 1, expected.size() - 1);
            int lowest = 32767;
            int highest = -32768;
            for (std::size_t j = first; j <= last; ++j) {
                lowest = std::min(lowest, expected[j].min);
                highest = std::max(highest, expected[j].max);
            }
            constexpr int Rounding = 4;
            // The first two conditions keep the pair within the extremes of the three buckets, the
            // last two make it overlap the bucket's own range. If 0 is expected to be -100..100
            // and 1 to be -900..900, a result of 500..600 for bucket 0 is inside the wider limits
            // but fails because 500 is above 104.
            QVERIFY2(dat.pairs[i].min >= lowest - Rounding &&
                         dat.pairs[i].max <= highest + Rounding &&
                         dat.pairs[i].min <= expected[i].max + Rounding &&
                         dat.pairs[i].max >= expected[i].min - Rounding,
                     qPrintable(BucketText(i, dat.pairs[i], expected[i])));
        }
    }

    // With --partial the peaks come out as they become known, each bucket once, before the file is
    // written; together they are the file's peaks. Also when the pieces cannot be read and the
    // file is read again from the start.
    void partialPeaksMakeTheWhole_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("rate");
        QTest::newRow("WAVE in pieces") << "in.wav" << 8000;
        QTest::newRow("Ogg Opus claiming 4x10^18 samples") << "in.opus" << 48000;
    }
    void partialPeaksMakeTheWhole() {
        QFETCH(QString, input);
        QFETCH(int, rate);
        QTemporaryDir dir;
        if (input.endsWith(".wav")) {
            std::vector<int> samples;
            // The factor 7919 is odd, so the values pass through all 65536 sample values before
            // repeating. The product reaches about 12 billion, hence the 64-bit arithmetic.
            for (int i = 0; i < 8000 * 95 * 2; ++i)
                samples.push_back(int(qint64(i) * 7919 % 65536) - 32768);
            WriteFile(dir.filePath(input), PcmWave::Wave(PcmWave::Stored(samples), {8000, 2}));
        } else {
            if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
                QSKIP("the ffmpeg program (Debian package ffmpeg) is not installed");
            QProcess ffmpeg;
            ffmpeg.setWorkingDirectory(dir.path());
            ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=d=10",
                                                    "-c:a", "libopus", input});
            QVERIFY(ffmpeg.waitForFinished(120000));
            if (ffmpeg.exitCode() != 0)
                QSKIP(qPrintable(QStringLiteral("ffmpeg cannot encode: ") +
                                 QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
            QByteArray bytes = ReadFile(dir.filePath(input));
            // Only the claimed length changes, not the audio, and the checksum is made again so
            // that the page still counts as intact.
            QVERIFY(SetLastGranule(bytes, 4'000'000'000'000'000'000));
            WriteFile(dir.filePath(input), bytes);
        }
        const Result result = Run(dir.path(), {"--partial", input, "out.dat"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
        const DatFile dat = ReadDat(dir.filePath("out.dat"));
        // Ten seconds at 100 buckets per second; it also rules out an empty list, with which the
        // final check would pass without having compared anything.
        QVERIFY(dat.pairs.size() >= 1000);
        // Counts how often each bucket was given, since the lines may overlap or leave gaps that
        // comparing values alone would not show.
        std::vector<int> times(dat.pairs.size());
        // Trimming removes the last newline, which would otherwise add an empty line without the
        // five parts.
        for (const QByteArray& line : result.standardOutput.trimmed().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            QCOMPARE(parts.size(), 5);
            QCOMPARE(parts[0], QByteArray("peaks"));
            QCOMPARE(parts[1].toInt(), rate);
            QCOMPARE(parts[2].toInt(), rate / 100);
            const QByteArray values = QByteArray::fromHex(parts[4]);
            // The fourth part is the index of the line's first bucket; the pairs in the fifth
            // follow on from it.
            const std::size_t first = parts[3].toULongLong();
            for (std::size_t i = 0; 4 * i < std::size_t(values.size()); ++i) {
                QVERIFY(first + i < dat.pairs.size());
                const auto* bytes = reinterpret_cast<const uchar*>(values.constData() + 4 * i);
                // Each pair is eight hex digits, minimum first, with the high byte first, unlike
                // the little-endian output file. "fff4001e" gives 65524, which is -12 as a signed
                // value, and 30.
                const Pair pair{qint16(quint16(bytes[0] << 8 | bytes[1])),
                                qint16(quint16(bytes[2] << 8 | bytes[3]))};
                QVERIFY2(pair == dat.pairs[first + i],
                         qPrintable(BucketText(first + i, pair, dat.pairs[first + i])));
                ++times[first + i];
            }
        }
        const auto notOnce = std::find_if(times.begin(), times.end(), [](int n) { return n != 1; });
        // A count of 0 is a bucket left out, 2 or more one that was repeated. The message may be
        // built even when nothing was found, so the end iterator is not dereferenced.
        QVERIFY2(notOnce == times.end(),
                 qPrintable(QStringLiteral("bucket %1 given %2 times")
                                .arg(notOnce - times.begin())
                                .arg(notOnce == times.end() ? 1 : *notOnce)));
    }

    // --duration reads what libsndfile reads itself and hands only the rest on, in one run of
    // auralis-peaks-ffmpeg: an MP3 file keeps its exact length (the encoder's padding left out)
    // beside an M4A file, the lines keep the files' order, and a file no program reads has an
    // empty line and is named.
    void durationsOfMixedFiles() {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("the ffmpeg program (Debian package ffmpeg) is not installed");
        QTemporaryDir dir;
        for (const QStringList& encode : {QStringList{"-c:a", "libmp3lame", "-q:a", "4", "in.mp3"},
                                          QStringList{"-c:a", "aac", "in.m4a"}}) {
            QProcess ffmpeg;
            ffmpeg.setWorkingDirectory(dir.path());
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         QStringList{"-v", "error", "-f", "lavfi", "-i", "sine=d=3.5"} + encode);
            QVERIFY(ffmpeg.waitForFinished(120000));
            QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        }
        WriteFile(dir.filePath("in.wav"), PcmWave::Silence(1.5));
        WriteFile(dir.filePath("junk.wma"), QByteArray(400, 'j'));
        const Result result =
            Run(dir.path(), {"--duration", "--", "in.mp3", "in.m4a", "junk.wma", "in.wav"});
        // One unreadable file is enough for exit code 1, although the other three lengths are
        // still printed.
        QCOMPARE(result.exitCode, 1);
        const QList<QByteArray> lines = result.standardOutput.split('\n');
        // Four lines that each end in a newline split into five parts, the last one empty. The
        // output is not trimmed, so that the empty line for junk.wma keeps its place.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], "3.500");
        // AAC is coded in whole frames, so the length may differ a little from 3.5 seconds.
        QVERIFY2(std::abs(lines[1].toDouble() - 3.5) < 0.1, lines[1].constData());
        QCOMPARE(lines[2], "");
        QCOMPARE(lines[3], "1.500");
        QVERIFY2(result.standardError.contains("junk.wma"), qPrintable(result.standardError));
    }

    // The common formats never need FFmpeg: auralis-peaks alone, without auralis-peaks-ffmpeg
    // beside it, reads them (with the peaks the test above checks); anything else is handed over,
    // and without the FFmpeg program that fails with the reason.
    void commonFormatsWithoutFfmpeg_data() {
        QTest::addColumn<QStringList>("encode");
        // Whether auralis-peaks can read the file by itself; false expects the failure to start
        // the other program.
        QTest::addColumn<bool>("read");
        QTest::newRow("WAVE") << QStringList{"-c:a", "pcm_s16le", "in.wav"} << true;
        QTest::newRow("MP3") << QStringList{"-c:a", "libmp3lame", "in.mp3"} << true;
        QTest::newRow("Ogg Vorbis") << QStringList{"-c:a", "libvorbis", "in.ogg"} << true;
        QTest::newRow("FLAC") << QStringList{"-c:a", "flac", "in.flac"} << true;
        QTest::newRow("MPEG-TS") << QStringList{"-c:a", "libmp3lame", "-f", "mpegts", "in.ts"}
                                 << false;
    }
    void commonFormatsWithoutFfmpeg() {
        QFETCH(QStringList, encode);
        QFETCH(bool, read);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("the ffmpeg program (Debian package ffmpeg) is not installed");
        QTemporaryDir dir;
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(dir.path());
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-v", "error", "-f", "lavfi", "-i", "sine=d=40"} + encode);
        QVERIFY(ffmpeg.waitForFinished(120000));
        if (ffmpeg.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("ffmpeg cannot encode: ") +
                             QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
        // The copy is alone in the temporary folder, so nothing lies beside it. QFile::copy
        // carries the permissions over, which keeps it executable.
        const QString alone = dir.filePath("auralis-peaks");
        QVERIFY(QFile::copy(QStringLiteral(PEAKS_PROGRAM), alone));

        // Calls ProgramRun directly because Run would start the built program instead of the copy.
        const Result result = ProgramRun::In(dir.path(), alone, {encode.last(), "out.dat"}, 120000);
        if (read) {
            QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
            // 40 seconds at 100 buckets per second. The count is exact, so one decoded sample of
            // padding too many would open bucket 4001 and fail.
            QCOMPARE(ReadDat(dir.filePath("out.dat")).count, 4000u);
        } else {
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.standardError.contains("auralis-peaks-ffmpeg cannot be started"),
                     qPrintable(result.standardError));
        }
    }

    // Every failure names the file and its cause, and leaves an existing output untouched and
    // no other file behind.
    void failsWithoutPartialOutput_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing input") << "missing.wav"
                                       << "out.dat" << 1 << "missing.wav: No such file";
        QTest::newRow("empty input") << "empty.wav"
                                     << "out.dat" << 1 << "empty.wav: the file is empty";
        QTest::newRow("not audio") << "text.mp3"
                                   << "out.dat" << 1 << "text.mp3: not in an audio format";
        QTest::newRow("no audio frames")
            << "header.wav"
            << "out.dat" << 1 << "header.wav: no audio could be decoded";
        QTest::newRow("FIFO") << "fifo.wav"
                              << "out.dat" << 1 << "fifo.wav: not a regular file";
        QTest::newRow("folder") << "folder"
                                << "out.dat" << 1 << "folder: not a regular file";
        QTest::newRow("output is the input") << "good.wav"
                                             << "good.wav" << 1 << "good.wav: it is the input file";
        QTest::newRow("output folder missing") << "good.wav"
                                               << "none/out.dat" << 1 << "none/out.dat";
        // An empty output name makes the test pass one argument only. Wrong usage ends with 2, the
        // other failures with 1.
        QTest::newRow("one name") << "good.wav"
                                  << "" << 2 << "expected an input file and an output file";
    }

    void failsWithoutPartialOutput() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        WriteFile(dir.filePath("good.wav"),
                  PcmWave::Wave(PcmWave::Stored(std::vector<int>(800, 5))));
        WriteFile(dir.filePath("empty.wav"), {});
        WriteFile(dir.filePath("text.mp3"), "These are not the samples you are looking for.\n");
        WriteFile(dir.filePath("header.wav"), PcmWave::Header(0));
        // The output that exists beforehand; its content shows afterwards whether a failed run
        // touched it.
        WriteFile(dir.filePath("out.dat"), "kept");
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // Nothing ever writes to this FIFO, so a plain open for reading would wait forever; the
        // program has to look at the file's type first.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo.wav")).constData(), 0600), 0);
        // Taken after the last input is made and before the run. Hidden entries are included so
        // that a temporary file with a leading dot would show too.
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const Result result =
            Run(dir.path(), output.isEmpty() ? QStringList{input} : QStringList{input, output});
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.standardError.startsWith("auralis-peaks: ") &&
                     result.standardError.contains(message),
                 qPrintable(result.standardError));
        QCOMPARE(ReadFile(dir.filePath("out.dat")), QByteArray("kept"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 before);
        // In one row this file is named as the output as well, so its size shows that it was not
        // emptied or replaced by something short.
        QVERIFY(ReadFile(dir.filePath("good.wav")).size() > 800);
    }

    void reportsProgressInOrder() {
        QTemporaryDir dir;
        WriteFile(dir.filePath("in.wav"),
                  PcmWave::Wave(PcmWave::Stored(std::vector<int>(8000 * 600, 1))));
        const Result result = Run(dir.path(), {"--progress", "in.wav", "out.dat"});
        QCOMPARE(result.exitCode, 0);
        const QList<QByteArray> lines = result.standardOutput.trimmed().split('\n');
        QVERIFY2(lines.size() > 10, result.standardOutput.constData());
        double previous = 0;
        for (const QByteArray& line : lines) {
            // Each line is a fraction with two decimals, such as "0.05".
            QCOMPARE(line.size(), 4);
            const double fraction = line.toDouble();
            // Starting from 0, each value must be larger than the one before, so "0.00" and
            // repeated values fail and at most 100 lines can pass.
            QVERIFY2(fraction > previous, line.constData());
            previous = fraction;
        }
        QCOMPARE(lines.last(), QByteArray("1.00"));
        QCOMPARE(ReadDat(dir.filePath("out.dat")).count, 60000u);
    }

    // Ten hours of 8-bit dictation (a sparse file: the bytes read as 0, the lowest value).
    void readsTenHours() {
        QTemporaryDir dir;
        const quint32 samples = 8000u * 36000u;
        WriteFile(dir.filePath("in.wav"), PcmWave::Header(samples, {8000, 1, Encoding::Unsigned8}));
        // Extends the file past its 44-byte header to 288,000,044 bytes without writing the
        // samples.
        QVERIFY(QFile::resize(dir.filePath("in.wav"), 44 + qint64(samples)));
        const Result result = Run(dir.path(), {"in.wav", "out.dat"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
        const DatFile dat = ReadDat(dir.filePath("out.dat"));
        QCOMPARE(dat.count, 3600000u);
        // Guards the check below, which would hold for an empty list. 36000 seconds at 100 buckets
        // per second make 3,600,000.
        QCOMPARE(dat.pairs.size(), std::size_t(3600000));
        QVERIFY(std::all_of(dat.pairs.begin(), dat.pairs.end(), [](const Pair& pair) {
            return pair == Pair{-32768, -32768};
        }));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_GUILESS_MAIN(TestPeaks)
#include "test_peaks.moc"
