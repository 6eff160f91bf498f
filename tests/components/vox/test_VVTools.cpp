/*
 * Checks the conversion of VOX files, which hold two 4-bit ADPCM samples in each byte, into WAVE
 * files with one byte per sample. Decoding is compared with short worked vectors and with a plain
 * reference decoder fed with pseudo-random input, and small outputs are compared byte for byte.
 * Vox2Wav reports through its returned text, which is empty on success. Most failure tests take a
 * snapshot of a folder, run a conversion that must fail and compare the folder again, so a
 * leftover file counts as much as a changed one.
 */
#include "FileNames.h"
#include "VVTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/resource.h>

namespace {

// A failing check in here returns from this helper only. The calling test is marked as failed but
// runs on.
void WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(data), data.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // The marker keeps a file that can't be read apart from an empty one in the comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every entry under dir with its contents, by relative path.
QMap<QString, QByteArray> Snapshot(const QString& dir) {
    QMap<QString, QByteArray> entries;
    // Hidden and System bring in dot files, FIFOs and dangling links, so a temporary file left
    // under a hidden name is seen too.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // isDir and isFile follow links, so a link to a file is recorded with its target's
        // contents. A FIFO is neither and gets a marker without being opened, since opening it for
        // reading would block.
        entries.insert(QDir(dir).relativeFilePath(path),
                       info.isDir()    ? QByteArray("<folder>")
                       : info.isFile() ? ReadFile(path)
                                       : QByteArray("<special>"));
    }
    return entries;
}

// The decoding rule one nibble at a time, in the published term-by-term form: the oracle for the
// converter's table-driven decoder.
QByteArray ReferenceDecode(const QByteArray& vox) {
    // The 49 entries set the valid range of index, 0 to 48, which the clamp below keeps.
    static constexpr std::array<int, 49> steps = {
        16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
        80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
        408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
    // Picked by the low three bits: magnitudes 0 to 3 lower the index by one, 4 to 7 raise it by 2
    // to 8. The sign bit has no say.
    static constexpr std::array<int, 8> adjust = {-1, -1, -1, -1, 2, 4, 6, 8};
    QByteArray samples;
    // From this start a first nibble of 0 adds 16 >> 3 = 2 and brings the sample to exactly 0,
    // which is written as 80 hex.
    int x = -2;
    int index = 0;
    for (const char byte : vox) {
        // The high nibble is the earlier sample. Swapping the two would change the later samples
        // as well, because x and index carry over.
        for (const int nibble : {(uchar(byte) >> 4) & 15, uchar(byte) & 15}) {
            const int ss = steps[std::size_t(index)];
            // Each term is shifted, and so rounded down, by itself. For step 34 and nibble 7 the
            // sum is 4 + 34 + 17 + 8 = 63, whereas 34 * 15 / 8 in one go would also give 63 but
            // other steps differ: 19 gives 2 + 19 + 9 + 4 = 34 against 35.
            int d = ss >> 3;
            if (nibble & 4)
                d += ss;
            if (nibble & 2)
                d += ss >> 1;
            if (nibble & 1)
                d += ss >> 2;
            if (nibble & 8)
                d = -d;
            // The limit is applied after every nibble, so the next difference starts from the
            // limited value and not from the overshoot.
            x = std::clamp(x + d, -2047, 2047);
            // The index moves only after the difference is formed, so a nibble's size takes effect
            // from the next nibble on.
            index = std::clamp(index + adjust[std::size_t(nibble & 7)], 0, 48);
            // The shift rounds towards minus infinity: -32 gives -512 >> 8 = -2 and is written as
            // 126. The limits -2047 and 2047 give -128 and 127, so the byte runs from 0 to 255 and
            // can't overflow.
            samples.append(char(((16 * x) >> 8) + 128));
        }
    }
    return samples;
}

// Pseudo-random ADPCM whose share of large nibbles changes from block to block, so that the step
// index wanders over its whole range and the sample hits both limits.
QByteArray MixedVox(qsizetype size) {
    // The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
    QRandomGenerator random(2000);
    QByteArray vox;
    vox.reserve(size);
    while (vox.size() < size) {
        // The share, 1 to 59, is the chance that a nibble may keep its bit of value 4, which it
        // has half the time. Large nibbles raise the index by 5 on average and small ones lower it
        // by 1, so it balances when one in six is large, a share of about 33. Blocks below that
        // drift towards index 0, blocks above it towards 48.
        const quint32 largeShare = random.bounded(1u, 60u); // in hundredths
        for (int i = 0; i < 512 && vox.size() < size; ++i) {
            int byte = 0;
            for (int half = 0; half < 2; ++half) {
                int nibble = int(random.bounded(16u));
                if (random.bounded(100u) >= largeShare)
                    nibble &= ~4;
                byte = (byte << 4) | nibble;
            }
            vox.append(char(byte));
        }
    }
    return vox;
}

} // namespace

class TestVVTools : public QObject {
    Q_OBJECT

private:
    // Converts vox through files in a temporary folder; the samples after the 44-byte header.
    QByteArray Decode(const QByteArray& vox) {
        const QString source = m_dir.filePath(QStringLiteral("decode.vox"));
        const QString dest = m_dir.filePath(QStringLiteral("decode.wav"));
        WriteFile(source, vox);
        const QString error = VVTools::Vox2Wav(source, dest);
        // The error is only logged, since the bare return in QVERIFY or QCOMPARE doesn't compile
        // in a function that returns a value.
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return ReadFile(dest).mid(44);
    }

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void decodesKnownVectors_data() {
        QTest::addColumn<QByteArray>("vox");
        QTest::addColumn<QByteArray>("lastSamples");
        QTest::newRow("00") << QByteArray::fromHex("00") << QByteArray::fromHex("8080");
        // Worked through: the first F takes 30 from -2, and -32 is written as 7e. The index is
        // then 8 with step 34, so the second F takes 63, and -95 gives -1520 >> 8 = -6, written as
        // 7a.
        QTest::newRow("FF") << QByteArray::fromHex("ff") << QByteArray::fromHex("7e7a");
        QTest::newRow("F7") << QByteArray::fromHex("f7") << QByteArray::fromHex("7e81");
        QTest::newRow("7F") << QByteArray::fromHex("7f") << QByteArray::fromHex("817d");
        QTest::newRow("43") << QByteArray::fromHex("43") << QByteArray::fromHex("8181");
        // Six F nibbles take the index to 48 and the sample to its limit of -2047. The first 3
        // adds 1358 and gives -689, the second adds 1233 at step 1411 and gives 544, written as 34
        // + 128 = 162, a2 hex.
        QTest::newRow("FF FF FF 33")
            << QByteArray::fromHex("ffffff33") << QByteArray::fromHex("a2");
        // Longer than several read buffers: the state carries over every buffer boundary.
        const qsizetype runBytes = 300000;
        // The first six samples are left out because the value is still climbing: 28, 91, 227,
        // 520, 1151, then the limit 2047. From there on each sample is written as ff.
        QTest::newRow("run of 77 stays at FF")
            << QByteArray(runBytes, '\x77') << QByteArray(2 * runBytes - 6, '\xff');
    }

    void decodesKnownVectors() {
        QFETCH(QByteArray, vox);
        QFETCH(QByteArray, lastSamples);
        const QByteArray samples = Decode(vox);
        QCOMPARE(samples.size(), 2 * vox.size());
        // Only the tail is compared, so a row can give just its last sample; the size check above
        // covers the number of samples.
        QCOMPARE(samples.right(lastSamples.size()), lastSamples);
    }

    void matchesTermByTermDecoding() {
        // A megabyte of input gives 2097152 samples, and an error in the state would spread to the
        // samples after it.
        const QByteArray vox = MixedVox(1 << 20);
        QCOMPARE(Decode(vox), ReferenceDecode(vox));
    }

    void writesExactWaveFile_data() {
        QTest::addColumn<QByteArray>("vox");
        QTest::addColumn<QByteArray>("wave");
        // Blanks are skipped by fromHex and only group the fields. The first size field counts the
        // file without its first 8 bytes: 44 - 8 = 36, or 24 hex, for no samples, and 42, or 2a
        // hex, for the six samples of three bytes.
        const QByteArray format =
            "57415645 666d7420 10000000 0100 0100 401f0000 401f0000 0100 0800";
        QTest::newRow("empty") << QByteArray()
                               << QByteArray::fromHex("52494646 24000000" + format +
                                                      "64617461 00000000");
        QTest::newRow("three bytes")
            << QByteArray(3, '\0')
            << QByteArray::fromHex("52494646 2a000000" + format + "64617461 06000000 808080808080");
    }

    void writesExactWaveFile() {
        QFETCH(QByteArray, vox);
        QFETCH(QByteArray, wave);
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("memo.vox")), vox);
        // An existing destination must be replaced whole; leftovers of the older text would show
        // in the comparison.
        WriteFile(dir.filePath(QStringLiteral("memo.wav")), "an older conversion");

        QCOMPARE(VVTools::Vox2Wav(dir.filePath(QStringLiteral("memo.vox")),
                                  dir.filePath(QStringLiteral("memo.wav"))),
                 QString());
        const QMap<QString, QByteArray> expected = {{QStringLiteral("memo.vox"), vox},
                                                    {QStringLiteral("memo.wav"), wave}};
        QCOMPARE(Snapshot(dir.path()), expected);
    }

    void failureLeavesFilesUntouched_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        // The named column is the path that the error text has to mention.
        QTest::addColumn<QString>("named");
        QTest::newRow("source missing") << "absent.vox"
                                        << "old.wav"
                                        << "absent.vox";
        QTest::newRow("source is a folder") << "folder"
                                            << "old.wav"
                                            << "folder";
        QTest::newRow("destination folder missing") << "memo.vox"
                                                    << "absent/memo.wav"
                                                    << "absent/memo.wav";
        QTest::newRow("destination under a regular file") << "memo.vox"
                                                          << "plain.txt/memo.wav"
                                                          << "plain.txt/memo.wav";
        QTest::newRow("destination is a folder") << "memo.vox"
                                                 << "folder"
                                                 << "folder";
        QTest::newRow("destination is the source") << "memo.vox"
                                                   << "memo.vox"
                                                   << "memo.vox";
        // The destination counts as the source here although the two names differ, so comparing
        // the path texts would not be enough.
        QTest::newRow("destination links to the source") << "memo.vox"
                                                         << "link.wav"
                                                         << "memo.vox";
        // Opening a FIFO would wait for a writer forever; replacing one would break its users.
        QTest::newRow("source is a FIFO") << "fifo.vox"
                                          << "old.wav"
                                          << "fifo.vox";
        QTest::newRow("destination is a FIFO") << "memo.vox"
                                               << "fifo.vox"
                                               << "fifo.vox";
        QTest::newRow("destination links to a FIFO") << "memo.vox"
                                                     << "fifolink.wav"
                                                     << "fifolink.wav";
    }

    void failureLeavesFilesUntouched() {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, named);
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("memo.vox")), QByteArray::fromHex("0123456789"));
        WriteFile(dir.filePath(QStringLiteral("old.wav")), "an older conversion");
        WriteFile(dir.filePath(QStringLiteral("plain.txt")), "not a folder");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // The link targets are relative and resolve against the folder that holds the link.
        QVERIFY(QFile::link(QStringLiteral("memo.vox"), dir.filePath(QStringLiteral("link.wav"))));
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.vox"))).constData(), 0600),
                 0);
        QVERIFY(QFile::link(QStringLiteral("fifo.vox"),
                            dir.filePath(QStringLiteral("fifolink.wav"))));
        const QMap<QString, QByteArray> before = Snapshot(dir.path());

        const QString error = VVTools::Vox2Wav(dir.filePath(source), dir.filePath(dest));
        QVERIFY2(error.contains(named), qPrintable(error));
        QCOMPARE(Snapshot(dir.path()), before);
    }

    // A write that fails part-way, as on a full disk: the file size limit makes the kernel
    // refuse writes past it, also for root.
    void failedWriteKeepsOldDestination() {
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("memo.vox")), QByteArray(200000, '\x5a'));
        WriteFile(dir.filePath(QStringLiteral("memo.wav")), "an older conversion");
        const QMap<QString, QByteArray> before = Snapshot(dir.path());

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // The output would take 44 + 400000 bytes, so the limit of 100000 is met part-way. Only
        // the soft limit is lowered, which lets the process raise it again afterwards.
        limited.rlim_cur = 100000;
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
        // with an error that the converter can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QString error = VVTools::Vox2Wav(dir.filePath(QStringLiteral("memo.vox")),
                                               dir.filePath(QStringLiteral("memo.wav")));
        // Limit and handler are restored before any check of the result, because a failing check
        // returns and would leave them in force for later tests.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY2(error.contains(dir.filePath(QStringLiteral("memo.wav"))), qPrintable(error));
        QCOMPARE(Snapshot(dir.path()), before);
    }

    // A full disk: the cause is named, and nothing is left on it.
    void fullDiskSaysSo() {
        QTemporaryDir small;
        const QByteArray mountPoint = QFile::encodeName(small.path());
        // Mounting needs administrator rights, and without them the test fails here. The disk
        // holds 64 KiB, while the output needs 44 + 200000 bytes.
        QVERIFY2(mount("auralis-test", mountPoint.constData(), "tmpfs", 0, "size=64k") == 0,
                 qPrintable(qt_error_string(errno)));
        // Declared after small, the guard runs first, so the mount is gone before the temporary
        // folder is removed.
        const auto unmount =
            qScopeGuard([&mountPoint] { umount2(mountPoint.constData(), MNT_DETACH); });
        // The source lies outside the small disk, so the output alone fills it.
        const QString source = m_dir.filePath(QStringLiteral("long.vox"));
        WriteFile(source, QByteArray(100000, '3'));
        const QString error =
            VVTools::Vox2Wav(source, small.filePath(QStringLiteral("long.wav")));
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
        QCOMPARE(Snapshot(small.path()), (QMap<QString, QByteArray>{}));
    }

    // Names are bytes: one that is not UTF-8 converts into the WAVE name with the same bytes.
    void namesThatAreNotUtf8_data() {
        QTest::addColumn<QByteArray>("voxName");
        QTest::addColumn<QByteArray>("waveName");
        // The literal is split because b, a and d are hex digits and would otherwise be read as
        // part of the \xfe escape.
        QTest::newRow("bytes of no encoding") << QByteArray("\xff\xfe" "bad.vox")
                                              << QByteArray("\xff\xfe" "bad.wav");
        QTest::newRow("Latin-1") << QByteArray("\xe9t\xe9.VOX") << QByteArray("\xe9t\xe9.wav");
    }
    void namesThatAreNotUtf8() {
        QFETCH(QByteArray, voxName);
        QFETCH(QByteArray, waveName);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        QFile vox;
        const QByteArray voxPath = folder + voxName;
        const QByteArray wavePath = folder + waveName;
        // The file is created from raw bytes with open, so no conversion from QString can alter
        // its name. The later stat looks for the result by bytes for the same reason.
        const int descriptor = open(voxPath.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(descriptor >= 0);
        // AutoCloseHandle hands the descriptor to vox, whose close then closes it.
        QVERIFY(vox.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        vox.write(QByteArray(10, '\x11'));
        vox.close();

        const QString source = FileNames::Decode(voxPath);
        QCOMPARE(VVTools::Vox2Wav(source, VVTools::WaveNameFor(source)), QString());
        struct stat wave {};
        QCOMPARE(stat(wavePath.constData(), &wave), 0);
        QCOMPARE(qint64(wave.st_size), 44 + 20);
    }

    void refusesOversizedSource() {
        QTemporaryDir dir;
        QFile huge(dir.filePath(QStringLiteral("huge.vox")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        QVERIFY(huge.resize(VVTools::MaxVoxBytes + 1)); // sparse: takes no room on disk
        huge.close();
        WriteFile(dir.filePath(QStringLiteral("huge.wav")), "an older conversion");

        const QString error =
            VVTools::Vox2Wav(huge.fileName(), dir.filePath(QStringLiteral("huge.wav")));
        QVERIFY2(error.contains(huge.fileName()), qPrintable(error));
        // Only names are listed, since a snapshot would read the whole huge file into memory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({QStringLiteral("huge.vox"), QStringLiteral("huge.wav")}));
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("huge.wav"))), "an older conversion");
    }

    // The ending is matched in any letter case and only at the end of the whole name. A match is
    // replaced by a lower-case .wav, otherwise .wav is appended, so memo.voxel becomes
    // memo.voxel.wav.
    void nameRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasVoxEnding");
        QTest::addColumn<QString>("waveName");
        QTest::newRow("lower case") << "memo.vox" << true << "memo.wav";
        QTest::newRow("upper case") << "MEMO.VOX" << true << "MEMO.wav";
        QTest::newRow("mixed case in a folder")
            << "D:/Dict/Memo12.VOX" << true << "D:/Dict/Memo12.wav";
        QTest::newRow("web address path") << "/dict/memo.Vox" << true << "/dict/memo.wav";
        QTest::newRow("longer ending") << "memo.voxel" << false << "memo.voxel.wav";
        QTest::newRow(".vox in a folder name")
            << "/x.vox.old/memo.wav" << false << "/x.vox.old/memo.wav.wav";
        QTest::newRow("vox without dot") << "memovox" << false << "memovox.wav";
        QTest::newRow("no ending") << "memo" << false << "memo.wav";
    }

    void nameRules() {
        QFETCH(QString, name);
        QFETCH(bool, hasVoxEnding);
        QFETCH(QString, waveName);
        QCOMPARE(VVTools::HasVoxEnding(name), hasVoxEnding);
        QCOMPARE(VVTools::WaveNameFor(name), waveName);
    }
};

QTEST_GUILESS_MAIN(TestVVTools)
#include "test_VVTools.moc"
