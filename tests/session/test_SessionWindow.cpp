#include "AuralisProgram.h"
#include "FakeMediaPlayer.h"
#include "StateFile.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// The state as the main window shows it: the File menu's recent names, and a state file that
// cannot be kept.
class TestSessionWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    const StoredSettings::OwnFile settings_{home_.filePath("config/Corvane Software.conf")};
    QString StatePath() const { return StateFile().Path(); }

    void WriteState(const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(StateFile::DefaultFolder()));
        QFile file(StatePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The recent names' items of the File menu, as the menu shows them when it opens.
    static QList<QAction*> RecentItems(frmMain& window) {
        auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
        Q_EMIT file->aboutToShow();
        QList<QAction*> items;
        for (QAction* item : file->actions())
            if (item->objectName().startsWith(QStringLiteral("mnuRecent")) && !item->isSeparator())
                items << item;
        return items;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_STATE_HOME", home_.filePath("state").toUtf8());
    }
    void init() { QDir(home_.filePath("state")).removeRecursively(); }

    // Names of any length in the file: what no file name can be is not read, the rest fits on
    // the screen; the menu shows them from memory, whatever happens to the file meanwhile.
    void recentNamesFromMemory() {
        const QString longest = "/d/" + QString(4000, 'f') + "/memo.wav";
        SessionState state;
        state.AddRecent("/d/short.wav");
        state.AddRecent(longest);
        QByteArray bytes = state.ToJson();
        const QByteArray inserted = "\"recent\": [\"/d/" + QByteArray(480000, 'x') + "\", ";
        bytes.replace("\"recent\": [", inserted);
        WriteState(bytes);
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        QTRY_COMPARE(RecentItems(window).size(), 2);
        const QList<QAction*> items = RecentItems(window);
        QCOMPARE(items[1]->text(), "&2 /d/short.wav");
        const QString shown = items[0]->text();
        QVERIFY(shown.startsWith("&1 /d/fff"));
        QVERIFY(shown.endsWith("/memo.wav"));
        QVERIFY(shown.size() < 200);
        QVERIFY(QFontMetrics(window.font()).horizontalAdvance(shown) <
                window.screen()->availableGeometry().width());

        QVERIFY(QFile::remove(StatePath()));
        QCOMPARE(RecentItems(window).size(), 2);
    }

    // A state the program must not replace is told about, and stays as it is through opening a
    // file and leaving the program.
    void stateThatCannotBeKeptIsTold() {
        const QByteArray newer = "{\"version\": 9, \"positions\": [], \"recent\": []}";
        WriteState(newer);
        const QString memo = home_.filePath("memo.wav");
        QVERIFY(QFile(memo).open(QIODevice::WriteOnly));
        {
            auto* player = new FakeMediaPlayer;
            AuralisProgram program(player, QString());
            frmMain& window = program.Window();
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = window.findChild<QMessageBox*>(QStringLiteral("msgNotice"))));
            QVERIFY2(box->text().contains(StatePath()), qPrintable(box->text()));
            window.Cmndlg().SetShower([memo](const CommonDialog&, QWidget*) { return memo; });
            window.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
            Q_EMIT player->DurationChanged(0, 60);
        }
        QFile file(StatePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), newer);
        QVERIFY(!QFile::exists(StatePath() + ".bad"));
    }
};

QTEST_MAIN(TestSessionWindow)
#include "test_SessionWindow.moc"
