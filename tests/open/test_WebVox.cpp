/*
 * Opens .vox addresses on a loopback HTTP server and follows them through download, conversion and
 * the wave left in the cache. initTestCase points the cache at a temporary folder and sets up the
 * pages, including ones that break off, stall or never end; init empties recorder and cache before
 * each test. Tests go in through OpenTypedName and watch the recorder, the progress dialog and the
 * cache folder, while those for the size and time limits build a VoxDownload themselves to pass
 * smaller limits.
 */
#include "CommonDialog.h"
#include "LoopbackHttpServer.h"
#include "OpeningRecorder.h"
#include "VoxDownload.h"
#include "mod_AuralisAPI.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace mod_AuralisAPI;

class TestWebVox : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cache_;
    LoopbackHttpServer server_;
    QWidget window_;
    OpeningRecorder opening_{&window_};
    // Its 4000 bytes are well above the 1000 at which the cut and stalled pages stop, so both end
    // short of the whole file.
    const QByteArray vox_ = QByteArray(4000, '\x17');
    static constexpr int LongVoxBytes = 60 * 1024 * 1024;

    // Hidden files are listed too, so that a leftover partial file shows up whatever its name. A
    // folder that does not exist gives an empty list.
    QStringList CacheContents() const {
        return QDir(VoxDownload::CacheFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    void Open(const QString& path) {
        OpenTypedName(server_.Url(path).toString(), opening_.context);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(cache_.isValid());
        // Has to come before the first use of CacheFolder(), as init deletes that folder with all
        // its contents before each test.
        qputenv("XDG_CACHE_HOME", cache_.path().toUtf8());
        QVERIFY(server_.Start());
        server_.Serve(QStringLiteral("/d/memo.vox"), vox_);
        LoopbackHttpServer::Options cut;
        cut.cutAfter = 1000;
        server_.Serve(QStringLiteral("/d/cut.vox"), vox_, cut);
        server_.Redirect(QStringLiteral("/old/memo.vox"), QStringLiteral("/d/memo.vox"));
        LoopbackHttpServer::Options stall;
        stall.stallAfter = 1000;
        server_.Serve(QStringLiteral("/d/stall.vox"), vox_, stall);
        LoopbackHttpServer::Options endless;
        endless.endless = true;
        server_.Serve(QStringLiteral("/d/endless.vox"), QByteArray(64 * 1024, '\x17'), endless);
        // Long enough that its conversion is still running when the test looks.
        server_.Serve(QStringLiteral("/d/long.vox"), QByteArray(LongVoxBytes, '\x17'));
    }
    void init() {
        opening_.Clear();
        // The folder itself goes as well, so a test that puts a file there must first create it
        // again.
        QDir(VoxDownload::CacheFolder()).removeRecursively();
    }

    // The three addresses lead to the same memo.wav: the redirect ends at a file of the same name,
    // and the query takes no part in naming.
    void downloadConvertsAndOpensTheCachedWave_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("direct") << "/d/memo.vox";
        QTest::newRow("redirected") << "/old/memo.vox";
        QTest::newRow("with a query") << "/d/memo.vox?session=1";
    }
    void downloadConvertsAndOpensTheCachedWave() {
        QFETCH(QString, path);
        Open(path);
        QTRY_COMPARE_WITH_TIMEOUT(opening_.fileBox.size(), 1, 20000);
        const QString wave = VoxDownload::CacheFolder() + QStringLiteral("/memo.wav");
        QCOMPARE(opening_.fileBox.constFirst(), wave);
        // 44 + 2 * 4000 = 8044 bytes: the header, then two bytes for each downloaded one.
        QCOMPARE(QFileInfo(wave).size(), 44 + 2 * vox_.size());
        // The wave is all that remains; the downloaded .vox must be gone once it is converted.
        QCOMPARE(CacheContents(), QStringList{"memo.wav"});
        QVERIFY(opening_.failures.isEmpty());
    }

    void failedDownloadsLeaveNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << "/d/missing.vox";
        QTest::newRow("cut midway") << "/d/cut.vox";
    }
    // A body that ends early counts as a failure like a missing page: nothing is converted from
    // the part that arrived.
    void failedDownloadsLeaveNothing() {
        QFETCH(QString, path);
        Open(path);
        QTRY_COMPARE_WITH_TIMEOUT(opening_.failures.size(), 1, 20000);
        QVERIFY(opening_.fileBox.isEmpty());
        QCOMPARE(CacheContents(), QStringList{});
    }

    void cancelLeavesNothingAndSaysNothing() {
        Open(QStringLiteral("/d/stall.vox"));
        QProgressDialog* progress = nullptr;
        // QTRY evaluates the whole expression again on each attempt, so the pointer is looked up
        // afresh until the dialog exists. The null test must come first, as the second half uses
        // the pointer.
        QTRY_VERIFY((progress = window_.findChild<QProgressDialog*>()) != nullptr &&
                    progress->isVisible());
        QTRY_VERIFY2(progress->labelText().contains(QStringLiteral("0 KB received")),
                     qPrintable(progress->labelText()));
        progress->findChild<QPushButton*>()->click();
        QTRY_VERIFY(window_.findChild<QProgressDialog*>() == nullptr);
        QVERIFY(opening_.fileBox.isEmpty());
        // Cancelling is the user's own choice, so it is not reported as a failure.
        QVERIFY(opening_.failures.isEmpty());
        QCOMPARE(CacheContents(), QStringList{});
    }

    // A download that would finish after another name was opened must not replace it, whether
    // it is still arriving or already being converted.
    void newestOpenWins_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stage");
        QTest::newRow("arriving") << "/d/stall.vox" << "KB received";
        QTest::newRow("converting") << "/d/long.vox" << "Converting";
    }
    void newestOpenWins() {
        QFETCH(QString, path);
        QFETCH(QString, stage);
        Open(path);
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((progress = window_.findChild<QProgressDialog*>()) != nullptr &&
                                     progress->labelText().contains(stage),
                                 20000);
        // Opening any other name gives up the running download, even a local file that needs no
        // download itself.
        OpenTypedName(QStringLiteral("/d/local.wav"), opening_.context);
        // Waits for the download object to go before judging the result. Had it only been hidden,
        // the long file could still finish and add a second name to the file box.
        QTRY_VERIFY(window_.findChildren<VoxDownload*>().isEmpty());
        QTRY_COMPARE(CacheContents(), QStringList{});
        QCOMPARE(opening_.fileBox, QStringList{"/d/local.wav"});
        QVERIFY(opening_.failures.isEmpty());
    }

    // The progress stays up, with Cancel, until the WAVE file is there: also once all the
    // announced bytes have arrived and the conversion runs.
    void progressStaysUpWhileConverting() {
        Open(QStringLiteral("/d/long.vox"));
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((progress = window_.findChild<QProgressDialog*>()) != nullptr &&
                                     progress->labelText().contains(QStringLiteral("Converting")),
                                 20000);
        QVERIFY(progress->isVisible());
        // Allows a longer wait because the whole 60 MiB must be converted, not just started.
        QTRY_COMPARE_WITH_TIMEOUT(opening_.fileBox.size(), 1, 60000);
    }

    // A download and its cancelled conversion touch no other file named after the address
    // (another download of it may be there meanwhile).
    void cancelledConversionSparesOthersOfItsName() {
        QVERIFY(QDir().mkpath(VoxDownload::CacheFolder()));
        // This is the name the address suggests, so the download has to keep its own data under a
        // different one. After the cancel exactly this file must remain, with its text unchanged.
        const QString other = VoxDownload::CacheFolder() + QStringLiteral("/long.vox");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("another download");
        file.close();
        Open(QStringLiteral("/d/long.vox"));
        QTRY_VERIFY_WITH_TIMEOUT(window_.findChild<QProgressDialog*>() != nullptr &&
                                     window_.findChild<QProgressDialog*>()->labelText().contains(
                                         QStringLiteral("Converting")),
                                 20000);
        OpenTypedName(QStringLiteral("/d/local.wav"), opening_.context);
        QTRY_COMPARE(CacheContents(), QStringList{"long.vox"});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("another download"));
    }

    // A reply without a length that never ends stops at the size limit, leaving nothing.
    void endlessReplyStopsAtTheLimit() {
        // The served body is 65536 bytes, far below the limit of 1000000, so only its endless
        // repetition gets there. The time limit of 30000 ms is longer than the 20000 ms wait
        // below, so it cannot be what ends the download.
        auto* download = new VoxDownload(server_.Url(QStringLiteral("/d/endless.vox")), &window_,
                                         VoxDownload::Limits{1000000, 30000});
        QSignalSpy failed(download, &VoxDownload::Failed);
        QVERIFY(failed.wait(20000));
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("larger")),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(CacheContents(), QStringList{});
    }

    void silentServerDidNotAnswerInTime() {
        QTcpServer silent;
        // The system completes connections to a listening socket by itself, so the client connects
        // but never gets a reply, and the limit of 200 ms has to end the wait.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto* download = new VoxDownload(
            QUrl(QStringLiteral("http://127.0.0.1:%1/memo.vox").arg(silent.serverPort())),
            &window_, VoxDownload::Limits{VVTools::MaxVoxBytes, 200});
        QSignalSpy failed(download, &VoxDownload::Failed);
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("The server did not answer in time."));
        QCOMPARE(CacheContents(), QStringList{});
    }

    void passwordsAreNotShown() {
        QUrl address = server_.Url(QStringLiteral("/d/missing.vox"));
        // The missing page forces a failure whose text could repeat the address; the password in
        // it must not appear there.
        address.setUserInfo(QStringLiteral("ann:secret"));
        OpenTypedName(address.toString(), opening_.context);
        QTRY_COMPARE_WITH_TIMEOUT(opening_.failures.size(), 1, 20000);
        QVERIFY2(!opening_.failures.first().contains(QStringLiteral("secret")),
                 qPrintable(opening_.failures.first()));
    }

    void unreachableAddressFails() {
        // Port 1 normally has no listener, so the connection is refused. This covers a failure
        // before any HTTP reply exists.
        OpenTypedName(QStringLiteral("http://127.0.0.1:1/memo.vox"), opening_.context);
        QTRY_COMPARE_WITH_TIMEOUT(opening_.failures.size(), 1, 20000);
        QVERIFY(opening_.fileBox.isEmpty());
    }

    void otherSchemesAreNotDownloaded() {
        // The name ends in .vox, but only web schemes are fetched: it must be reported as a
        // failure and not handed to the file box.
        OpenTypedName(QStringLiteral("ftp://127.0.0.1/memo.vox"), opening_.context);
        QTRY_COMPARE(opening_.failures.size(), 1);
        QVERIFY(opening_.fileBox.isEmpty());
    }
};

QTEST_MAIN(TestWebVox)
#include "test_WebVox.moc"
