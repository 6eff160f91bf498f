/*
 * Checks the name rules and the opening routines behind the command line and the open-file dialog,
 * with no main window. The rules are plain text functions tested from tables; the routines run
 * against a new OpeningRecorder in each test. An ordinary name reaches the file box before the
 * routine returns, whereas a .vox name is converted first and its result or failure arrives
 * through the event loop, so those tests wait with the QTRY macros. Files are made in one
 * temporary folder shared by the class, so each test needs names of its own there.
 */
#include "CommonDialog.h"
#include "NameRules.h"
#include "OpeningRecorder.h"
#include "mod_AuralisAPI.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace mod_AuralisAPI;

namespace {

// A failing QVERIFY or QCOMPARE returns from this helper only: the test is marked as failed, but
// its caller carries on. The file is flushed and closed when it goes out of scope.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestOpening : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private Q_SLOTS:
    void quotes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted with blank") << "\"/dict/memo 1.wav\"" << "/dict/memo 1.wav";
        QTest::newRow("unquoted") << "/dict/memo.wav" << "/dict/memo.wav";
        QTest::newRow("stray closing quote") << "/memo.wav\"" << "/memo.wav";
        QTest::newRow("stray opening quote") << "\"/memo.wav" << "/memo.wav";
        // At most one quote comes off each end and inner ones stay, so "a" "b" becomes a" "b. Each
        // end is handled by itself, which is why a stray quote on one side goes too.
        QTest::newRow("two quoted names") << "\"a\" \"b\"" << "a\" \"b";
        QTest::newRow("single quote character") << "\"" << "";
        QTest::newRow("two quote characters") << "\"\"" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "   ";
    }
    void quotes() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(NameRules::StripQuotes(text), name);
    }

    void voxNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("vox");
        QTest::newRow("lower case") << "/dict/memo.vox" << true;
        QTest::newRow("upper case") << "/dict/MEMO.VOX" << true;
        QTest::newRow("longer ending") << "/dict/memo.voxel" << false;
        QTest::newRow("vox folder") << "/x.vox.old/memo.wav" << false;
        QTest::newRow("wave") << "/dict/memo.wav" << false;
        QTest::newRow("web address") << "http://host/d/memo.vox" << true;
        QTest::newRow("web address with query") << "https://host/memo.VOX?id=3#t" << true;
        QTest::newRow("query names vox") << "http://host/get?f=memo.vox" << false;
        QTest::newRow("file address") << "file:///dict/memo.vox" << true;
    }
    void voxNames() {
        QFETCH(QString, name);
        QFETCH(bool, vox);
        QCOMPARE(NameRules::IsVoxName(name), vox);
    }

    void commandLineJoinsArguments() {
        // Arguments are joined with one blank, so an unquoted path that was split at its blank
        // becomes whole again.
        QCOMPARE(NameRules::CommandLineText({QStringLiteral("/a"), QStringLiteral("b/memo.wav")}),
                 QStringLiteral("/a b/memo.wav"));
    }

    void commandLine_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QStringList>("fileBox");
        QTest::addColumn<QString>("slot");
        QTest::newRow("quoted name") << "\"/d/memo 1.wav\"" << QStringList{"/d/memo 1.wav"}
                                     << "";
        QTest::newRow("web address") << "http://host/memo.mp3"
                                     << QStringList{"http://host/memo.mp3"} << "";
        QTest::newRow("empty") << "" << QStringList{} << "";
        // Blank text is not a name, but it is kept in the slot; a lone quote is stripped to
        // nothing and leaves the slot empty.
        QTest::newRow("blanks stay in the slot") << "  " << QStringList{} << "  ";
        QTest::newRow("lone quote") << "\"" << QStringList{} << "";
    }
    void commandLine() {
        QFETCH(QString, commandLine);
        QFETCH(QStringList, fileBox);
        QFETCH(QString, slot);
        OpeningRecorder opening;
        ProcessCommandLine(commandLine, opening.context);
        QCOMPARE(opening.fileBox, fileBox);
        QCOMPARE(opening.opened, fileBox);
        QCOMPARE(opening.cmndlg.FileName, slot);
        QVERIFY(opening.failures.isEmpty());
    }

    void commandLineConvertsVoxBesideIt() {
        const QString vox = dir_.filePath(QStringLiteral("memo 2.VOX"));
        WriteBytes(vox, QByteArray(100, '\x11'));
        OpeningRecorder opening;
        ProcessCommandLine(QLatin1Char('"') + vox + QLatin1Char('"'), opening.context);
        // The wave lands in the folder of its source, with the ending replaced in lower case even
        // though the source ends in .VOX.
        const QString wave = dir_.filePath(QStringLiteral("memo 2.wav"));
        // Converted on a worker thread: the window is not held up meanwhile.
        QVERIFY(opening.fileBox.isEmpty());
        QTRY_COMPARE(opening.fileBox, QStringList{wave});
        // The name reported as opened is the one the user gave, while the file box gets the
        // converted file.
        QCOMPARE(opening.opened, QStringList{vox});
        // A 44-byte WAVE header, then two bytes for each of the 100 source bytes.
        QCOMPARE(QFileInfo(wave).size(), 44 + 200);
        QCOMPARE(opening.cmndlg.FileName, QString());
    }

    void failedConversionOpensNothing() {
        OpeningRecorder opening;
        // The source does not exist, so the conversion fails; the checks below make sure that no
        // empty wave is left behind.
        ProcessCommandLine(dir_.filePath(QStringLiteral("missing.vox")), opening.context);
        QTRY_COMPARE(opening.failures.size(), 1);
        QVERIFY(opening.fileBox.isEmpty());
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("missing.wav"))));
    }

    void openDialogIsSetUpEachTime() {
        OpeningRecorder opening;
        // The old filter must be replaced, while the earlier file name must still be there when
        // the dialog is shown.
        opening.cmndlg.Filter = QStringLiteral("x|*.x");
        opening.cmndlg.FileName = QStringLiteral("/earlier/choice.wav");
        CommonDialog seen;
        opening.cmndlg.SetShower([&seen](const CommonDialog& settings, QWidget*) {
            seen = settings;
            // An empty optional stands for a cancelled dialog.
            return std::optional<QString>();
        });
        ShowOpenDialog(opening.context);
        QVERIFY(seen.CancelError);
        QCOMPARE(seen.Filter, OpenFilter);
        QCOMPARE(seen.FilterIndex, 3);
        // FilterIndex counts from 1, so 3 is element 2 of the list. The pattern spells each letter
        // in both cases, so that MEMO.VOX is listed where file names are case-sensitive.
        QCOMPARE(seen.NameFilters().value(seen.FilterIndex - 1),
                 QStringLiteral("Vox Files (*.vox) (*.[vV][oO][xX])"));
        QCOMPARE(seen.NameFilters().size(), 6);
        QCOMPARE(seen.NameFilters().constFirst(), QStringLiteral("All Files (*.*) (*)"));
        QCOMPARE(seen.FileName, QStringLiteral("/earlier/choice.wav"));
        QVERIFY(!seen.InitDir.isEmpty());
    }

    // The dialog starts in a folder that exists, so that nothing stands in its name box.
    void openDialogStartsInAFolderThatExists_data() {
        QTest::addColumn<bool>("downloads");
        QTest::newRow("the typist's Downloads") << true;
        QTest::newRow("no Downloads folder: home") << false;
    }
    void openDialogStartsInAFolderThatExists() {
        QFETCH(bool, downloads);
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        // Puts HOME back however the test ends, also when a failed check returns early; later
        // tests in this process would otherwise see a deleted folder.
        const auto restore = qScopeGuard([&savedHome] { qputenv("HOME", savedHome); });
        qputenv("HOME", home.path().toUtf8());
        if (downloads)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
        OpeningRecorder opening;
        QString initDir;
        opening.cmndlg.SetShower([&initDir](const CommonDialog& settings, QWidget*) {
            initDir = settings.InitDir;
            return std::optional<QString>();
        });
        ShowOpenDialog(opening.context);
        QCOMPARE(initDir, downloads ? home.filePath(QStringLiteral("Downloads")) : home.path());
    }

    void openDialogOutcomes_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("fileBox");
        QTest::addColumn<int>("failures");
        QTest::newRow("cancel") << "" << QStringList{} << 0;
        QTest::newRow("wave") << "/d/memo.wav" << QStringList{"/d/memo.wav"} << 0;
        QTest::newRow("mp3") << "/d/memo.mp3" << QStringList{"/d/memo.mp3"} << 0;
        QTest::newRow("unreadable vox") << "/no/such/memo.vox" << QStringList{} << 1;
    }
    void openDialogOutcomes() {
        QFETCH(QString, chosen);
        QFETCH(QStringList, fileBox);
        QFETCH(int, failures);
        OpeningRecorder opening;
        opening.cmndlg.SetShower([chosen](const CommonDialog&, QWidget*) {
            return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        });
        ShowOpenDialog(opening.context);
        // With an expected count of 0 this passes at once, so the next line also requires that
        // ordinary names arrive without the event loop. For the unreadable vox it waits for the
        // failure.
        QTRY_COMPARE(opening.failures.size(), failures);
        QCOMPARE(opening.fileBox, fileBox);
        // The chosen name stays in the slot even when its conversion fails; after a cancel the
        // slot is empty, as it was in the new recorder.
        QCOMPARE(opening.cmndlg.FileName, chosen);
    }
};

QTEST_MAIN(TestOpening)
#include "test_Opening.moc"
