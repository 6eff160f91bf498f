#include "CommonDialog.h"
#include "LoopbackHttpServer.h"
#include "VoxDownload.h"
#include "OpeningRecorder.h"
#include "mod_AuralisAPI.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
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
    QStringList& fileBox_ = opening_.fileBox;
    QStringList& failures_ = opening_.failures;
    CommonDialog& cmndlg_ = opening_.cmndlg;
    OpeningContext& context_ = opening_.context;
    const QByteArray vox_ = QByteArray(4000, '\x17');

    QStringList CacheContents() const {
        return QDir(VoxDownload::CacheFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    void Open(const QString& path) {
        OpenTypedName(server_.Url(path).toString(), context_);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(cache_.isValid());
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
    }
    void init() {
        opening_.Clear();
        QDir(VoxDownload::CacheFolder()).removeRecursively();
    }

    void downloadConvertsAndOpensTheCachedWave_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("direct") << "/d/memo.vox";
        QTest::newRow("redirected") << "/old/memo.vox";
        QTest::newRow("with a query") << "/d/memo.vox?session=1";
    }
    void downloadConvertsAndOpensTheCachedWave() {
        QFETCH(QString, path);
        Open(path);
        QTRY_COMPARE_WITH_TIMEOUT(fileBox_.size(), 1, 20000);
        const QString wave = VoxDownload::CacheFolder() + QStringLiteral("/memo.wav");
        QCOMPARE(fileBox_.constFirst(), wave);
        QCOMPARE(QFileInfo(wave).size(), 44 + 2 * vox_.size());
        QCOMPARE(CacheContents(), QStringList{"memo.wav"});
        QVERIFY(failures_.isEmpty());
    }

    void failedDownloadsLeaveNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << "/d/missing.vox";
        QTest::newRow("cut midway") << "/d/cut.vox";
    }
    void failedDownloadsLeaveNothing() {
        QFETCH(QString, path);
        Open(path);
        QTRY_COMPARE_WITH_TIMEOUT(failures_.size(), 1, 20000);
        QVERIFY(fileBox_.isEmpty());
        QCOMPARE(CacheContents(), QStringList{});
    }

    void cancelLeavesNothingAndSaysNothing() {
        Open(QStringLiteral("/d/stall.vox"));
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY((progress = window_.findChild<QProgressDialog*>()) != nullptr &&
                    progress->isVisible());
        QTRY_VERIFY2(progress->labelText().contains(QStringLiteral("0 KB received")),
                     qPrintable(progress->labelText()));
        progress->findChild<QPushButton*>()->click();
        QTRY_VERIFY(window_.findChild<QProgressDialog*>() == nullptr);
        QVERIFY(fileBox_.isEmpty());
        QVERIFY(failures_.isEmpty());
        QCOMPARE(CacheContents(), QStringList{});
    }

    void unreachableAddressFails() {
        OpenTypedName(QStringLiteral("http://127.0.0.1:1/memo.vox"), context_);
        QTRY_COMPARE_WITH_TIMEOUT(failures_.size(), 1, 20000);
        QVERIFY(fileBox_.isEmpty());
    }

    void otherSchemesAreNotDownloaded() {
        OpenTypedName(QStringLiteral("ftp://127.0.0.1/memo.vox"), context_);
        QTRY_COMPARE(failures_.size(), 1);
        QVERIFY(fileBox_.isEmpty());
    }
};

QTEST_MAIN(TestWebVox)
#include "test_WebVox.moc"
