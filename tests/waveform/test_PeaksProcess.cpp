#include "PeaksProcess.h"
#include "support/PcmWave.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The real auralis-peaks as a child process, with the cache in a temporary folder.
namespace {

constexpr int WaitMs = 60000;

void WriteWave(const QString& path, quint32 seconds, bool sparse = false) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const quint32 dataBytes = seconds * 8000 * 2;
    file.write(PcmWave::Header(dataBytes));
    if (sparse)
        QVERIFY(file.resize(44 + qint64(dataBytes)));
    else
        file.write(QByteArray(qsizetype(dataBytes), '\x10'));
}

// A child process of this test's, ended or not, until the event loop has taken in its end.
bool HasChildren() {
    QFile children(QStringLiteral("/proc/self/task/%1/children").arg(getpid()));
    return children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty();
}

QStringList CacheContents() {
    return QDir(PeaksProcess::CacheFolder()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestPeaksProcess : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
    }
    void init() { QDir(PeaksProcess::CacheFolder()).removeRecursively(); }

    // The second request of an unchanged file is answered from the cache, without the program;
    // a damaged cache file is made again.
    void peaksAreCached() {
        const QString wave = dir_.filePath(QStringLiteral("two.wav"));
        WriteWave(wave, 2);
        PeaksProcess source(QStringLiteral(PEAKS_PROGRAM));
        QSignalSpy ready(&source, &PeaksSource::Ready);
        source.Request(wave);
        QVERIFY(ready.wait(WaitMs));
        QCOMPARE(ready.last().first().value<WaveformPeaks>().Buckets(), 200);
        QCOMPARE(CacheContents().size(), 1);

        PeaksProcess withoutProgram(QStringLiteral("/no/such/auralis-peaks"));
        QSignalSpy cached(&withoutProgram, &PeaksSource::Ready);
        withoutProgram.Request(wave);
        QVERIFY(cached.wait(WaitMs));
        QCOMPARE(cached.last().first().value<WaveformPeaks>().maxs.front(), qint16(0x1010));

        QFile damaged(PeaksProcess::CacheFolder() + QLatin1Char('/') + CacheContents().first());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not peaks");
        damaged.close();
        source.Request(wave);
        QVERIFY(ready.wait(WaitMs));
        QCOMPARE(ready.last().first().value<WaveformPeaks>().Buckets(), 200);
    }

    // Peaks come in before the whole file is read (a long file is read in pieces), and agree with
    // the finished peaks.
    void partialPeaksComeFirst() {
        const QString wave = dir_.filePath(QStringLiteral("long.wav"));
        WriteWave(wave, 95);
        PeaksProcess source(QStringLiteral(PEAKS_PROGRAM));
        QSignalSpy partial(&source, &PeaksSource::Partial);
        QSignalSpy ready(&source, &PeaksSource::Ready);
        source.Request(wave);
        QVERIFY(ready.wait(WaitMs));
        QVERIFY(!partial.isEmpty());
        const auto finished = ready.last().first().value<WaveformPeaks>();
        const auto early = partial.first().first().value<WaveformPeaks>();
        QCOMPARE(early.samplesPerPixel, finished.samplesPerPixel);
        QVERIFY(early.Buckets() > 0 && early.Buckets() <= finished.Buckets());
        QVERIFY(std::equal(early.mins.begin(), early.mins.end(), finished.mins.begin()));
        QVERIFY(std::equal(early.maxs.begin(), early.maxs.end(), finished.maxs.begin()));
    }

    void failuresNameTheirCause_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("cause");
        QTest::newRow("empty file") << "empty.wav" << PEAKS_PROGRAM << "empty";
        QTest::newRow("missing file") << "missing.wav" << PEAKS_PROGRAM << "No such file";
        QTest::newRow("no program") << "two.wav"
                                    << "/no/such/auralis-peaks"
                                    << "cannot be started";
    }
    void failuresNameTheirCause() {
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(QString, cause);
        QFile(dir_.filePath(QStringLiteral("empty.wav"))).open(QIODevice::WriteOnly);
        WriteWave(dir_.filePath(QStringLiteral("two.wav")), 2);
        PeaksProcess source(program);
        QSignalSpy failed(&source, &PeaksSource::Failed);
        source.Request(dir_.filePath(name));
        QVERIFY(failed.wait(WaitMs));
        QVERIFY2(failed.first().first().toString().contains(cause),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(CacheContents(), QStringList{});
    }

    // A request dropped while the program runs ends it and leaves nothing in the cache.
    void droppedRequestLeavesNothing() {
        const QString wave = dir_.filePath(QStringLiteral("long.wav"));
        WriteWave(wave, 10 * 3600, true);
        PeaksProcess source(QStringLiteral(PEAKS_PROGRAM));
        QSignalSpy progress(&source, &PeaksSource::Progress);
        QSignalSpy ready(&source, &PeaksSource::Ready);
        QSignalSpy failed(&source, &PeaksSource::Failed);
        source.Request(wave);
        QVERIFY(progress.wait(WaitMs));
        QVERIFY(HasChildren());
        source.Request({});
        // The killed program's end, which the event loop takes in, tells nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!HasChildren(), WaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(CacheContents(), QStringList{});
        QVERIFY(ready.isEmpty());
        QVERIFY(failed.isEmpty());
    }

    // A cache file whose header is consistent with its size but not with any dictation (billions
    // of buckets, a sparse file), or with samples per bucket the program never writes, is not
    // read into memory: it is made again from the audio.
    void implausibleCacheFileIsMadeAgain_data() {
        QTest::addColumn<quint32>("buckets");
        QTest::addColumn<qint32>("samplesPerBucket");
        QTest::newRow("4294967295 buckets") << quint32(4294967295u) << 80;
        QTest::newRow("past 100 hours") << quint32(36000001) << 80;
        QTest::newRow("samples per bucket of another tool") << quint32(200) << 256;
    }
    void implausibleCacheFileIsMadeAgain() {
        QFETCH(quint32, buckets);
        QFETCH(qint32, samplesPerBucket);
        const QString wave = dir_.filePath(QStringLiteral("two.wav"));
        WriteWave(wave, 2);
        PeaksProcess source(QStringLiteral(PEAKS_PROGRAM));
        QSignalSpy ready(&source, &PeaksSource::Ready);
        source.Request(wave);
        QVERIFY(ready.wait(WaitMs));
        QFile crafted(PeaksProcess::CacheFolder() + QLatin1Char('/') + CacheContents().first());
        QVERIFY(crafted.open(QIODevice::WriteOnly));
        QByteArray header(24, '\0');
        qToLittleEndian<qint32>(2, header.data());
        qToLittleEndian<qint32>(8000, header.data() + 8);
        qToLittleEndian<qint32>(samplesPerBucket, header.data() + 12);
        qToLittleEndian<quint32>(buckets, header.data() + 16);
        qToLittleEndian<qint32>(1, header.data() + 20);
        crafted.write(header);
        QVERIFY(crafted.resize(24 + 4 * qint64(buckets)));
        crafted.close();
        source.Request(wave);
        QVERIFY(ready.wait(WaitMs));
        QCOMPARE(ready.last().first().value<WaveformPeaks>().Buckets(), 200);
        QCOMPARE(QFileInfo(crafted.fileName()).size(), 24 + 4 * 200);
    }

    // The least recently used peaks go first once the cache is over its limit.
    void cacheKeepsToItsLimit() {
        WriteWave(dir_.filePath(QStringLiteral("a.wav")), 2);
        WriteWave(dir_.filePath(QStringLiteral("b.wav")), 2);
        PeaksProcess source(QStringLiteral(PEAKS_PROGRAM), nullptr, 1000);
        QSignalSpy ready(&source, &PeaksSource::Ready);
        source.Request(dir_.filePath(QStringLiteral("a.wav")));
        QVERIFY(ready.wait(WaitMs));
        const QStringList first = CacheContents();
        source.Request(dir_.filePath(QStringLiteral("b.wav")));
        QVERIFY(ready.wait(WaitMs));
        QCOMPARE(CacheContents().size(), 1);
        QVERIFY(CacheContents() != first);
    }
};

QTEST_MAIN(TestPeaksProcess)
#include "test_PeaksProcess.moc"
