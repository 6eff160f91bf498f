#include "ActionTable.h"
#include "AuralisProgram.h"
#include "ClaimStore.h"
#include "FakeMediaPlayer.h"
#include "ProgramFolders.h"
#include "WaveformView.h"
#include "dictation/DictationFixture.h"
#include "support/StoredSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using StoredSettings::Store;

// The dictation list's actions and the flags through the program: the watched folder, the next
// dictation, Mark Done and the moves it makes, the flags written beside a dictation marked done.
class TestProgramDictation : public QObject {
    Q_OBJECT

private:
    ProgramFolders folders_;

    // The flag's note window on the screen, if one is.
    static QDialog* OpenFlagNote() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->isVisible() && dialog->windowTitle() == "Flag with Note")
                return dialog;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { folders_.Use(); }
    void init() { folders_.Clear(); }

    // The dictation list through the action table: next-dictation opens the waiting file of the
    // watched folder, show-list shows the list's window, mark-done marks the loaded one without
    // a complaint.
    void dictationListActions() {
        QTemporaryDir folder;
        const QString memo = folder.filePath(QStringLiteral("memo.wav"));
        QFile file(memo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
        file.close();
        Store(QStringLiteral("Dictation Folders"), folder.path());
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        // Refused until the folder's scan has listed the file.
        QVERIFY(QTest::qWaitFor([&program] { return program.RunAction(ActionTable::NextDictation); }));
        QTRY_COMPARE(player->fileName, memo);
        QVERIFY(program.RunAction(QStringLiteral("show-list")));
        QWidget* list = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("frmDictationList"))
                list = top;
        QVERIFY(list && list->isVisible());
        list->hide();
        QVERIFY(program.RunAction(QStringLiteral("mark-done")));
        QCoreApplication::processEvents();
        QVERIFY(!program.Window().findChild<QMessageBox*>(QStringLiteral("msgNotice")));
    }

    // Mark Done moves the loaded dictation into the Done folder, the file box and the recent
    // files following it there; Mark Done and Next does so and opens the next one waiting.
    void markDoneFollowsTheMove() {
        QTemporaryDir folder;
        const QString inbox = folder.filePath(QStringLiteral("inbox"));
        const QString done = folder.filePath(QStringLiteral("done"));
        QVERIFY(QDir().mkpath(inbox) && QDir().mkpath(done));
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            QVERIFY(DictationFixture::WriteOld(inbox + '/' + QLatin1String(name), "RIFF",
                                               300 - 100 * (name[0] - 'a')));
        Store(QStringLiteral("Dictation Folders"), inbox);
        Store(QStringLiteral("Dictation Done Folder"), done);
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        const auto recent = [&window] {
            Q_EMIT window.RecentNamesWanted();
            QStringList texts;
            for (QAction* item : window.findChild<QMenu*>(QStringLiteral("mnuFile"))->actions())
                texts << item->text();
            return texts.join(QLatin1Char(' '));
        };
        QVERIFY(QTest::qWaitFor([&program] { return program.RunAction(ActionTable::NextDictation); }));
        QTRY_COMPARE(player->fileName, inbox + "/a.wav");
        Q_EMIT player->DurationChanged(0, 10);
        QVERIFY(program.RunAction(ActionTable::MarkDone));
        QTRY_VERIFY(QFileInfo::exists(done + "/a.wav"));
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtFileName"))->text(),
                 done + "/a.wav");
        QVERIFY2(recent().contains(done + "/a.wav"), qPrintable(recent()));
        QVERIFY(!recent().contains(inbox + "/a.wav"));

        QVERIFY(program.RunAction(ActionTable::NextDictation));
        QCOMPARE(player->fileName, inbox + "/b.wav");
        QVERIFY(program.RunAction(ActionTable::MarkDoneNext));
        QTRY_COMPARE(player->fileName, inbox + "/c.wav");
        QVERIFY(QFileInfo::exists(done + "/b.wav"));
    }

    // A dictation of the watched folder another typist claimed and stopped renewing (a crashed
    // machine): opening it asks whether to take it over; No leaves it theirs, Yes makes it ours.
    void staleClaimTakenOverWhenAgreed() {
        QTemporaryDir folder;
        const QString memo = folder.filePath(QStringLiteral("memo.wav"));
        QVERIFY(DictationFixture::WriteOld(memo, "RIFF", 300));
        Store(QStringLiteral("Dictation Folders"), folder.path());
        Store(QStringLiteral("Typist Name"), QStringLiteral("Bob"));
        ClaimStore ann(QStringLiteral("Ann"));
        QCOMPARE(ann.Acquire(memo).outcome, ClaimStore::Outcome::Claimed);
        DictationFixture::Age(ClaimStore::ClaimFolder(folder.path()) + "/memo.wav.claim",
                              ClaimStore::StaleSeconds + 60);
        const auto claimant = [&folder] {
            return ClaimStore::ClaimsIn(folder.path(), {}).value(QStringLiteral("memo.wav")).typist;
        };
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            auto* player = new FakeMediaPlayer;
            AuralisProgram program(player, memo);
            program.StartDictationList();
            QMessageBox* question = nullptr;
            QVERIFY(QTest::qWaitFor([&] {
                question = program.Window().findChild<QMessageBox*>(QStringLiteral("msgTakeOver"));
                return question != nullptr;
            }));
            QVERIFY(question->text().contains(QStringLiteral("claimed by Ann")));
            question->button(answer)->click();
            QCOMPARE(claimant(),
                     answer == QMessageBox::Yes ? QStringLiteral("Bob") : QStringLiteral("Ann"));
        }
        // Given up when the program ends.
        QVERIFY(ClaimStore::ClaimsIn(folder.path(), {}).isEmpty());
    }

    // Flags of the loaded dictation: marked in the waveform, visited by next-flag and
    // previous-flag, and written beside the dictation in the Done folder when it is marked done.
    void flagsTravelWithTheDictation() {
        QTemporaryDir folder;
        const QString inbox = folder.filePath(QStringLiteral("inbox"));
        const QString done = folder.filePath(QStringLiteral("done"));
        QVERIFY(QDir().mkpath(inbox) && QDir().mkpath(done));
        QVERIFY(DictationFixture::WriteOld(inbox + "/a.wav", "RIFF", 300));
        Store(QStringLiteral("Dictation Folders"), inbox);
        Store(QStringLiteral("Dictation Done Folder"), done);
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        QVERIFY(!program.RunAction(ActionTable::Flag));
        QVERIFY(QTest::qWaitFor([&program] { return program.RunAction(ActionTable::NextDictation); }));
        QTRY_COMPARE(player->fileName, inbox + "/a.wav");
        player->duration = 100;
        player->position = 75;
        QVERIFY(program.RunAction(ActionTable::Flag));
        player->position = 12.5;
        QVERIFY(program.RunAction(ActionTable::Flag));
        // With a note: the flag is where the typist asked, however long the note took; a note
        // cancelled sets none.
        player->position = 40;
        QVERIFY(program.RunAction(ActionTable::FlagNote));
        player->position = 50;
        QDialog* noteWindow = OpenFlagNote();
        QVERIFY(noteWindow);
        noteWindow->findChild<QLineEdit*>()->setText(QStringLiteral(" name  unclear "));
        noteWindow->accept();
        QVERIFY(program.RunAction(ActionTable::FlagNote));
        noteWindow = OpenFlagNote();
        QVERIFY(noteWindow);
        noteWindow->findChild<QLineEdit*>()->setText(QStringLiteral("not meant"));
        noteWindow->reject();
        auto* waveform = program.Window().findChild<WaveformView*>();
        QCOMPARE(waveform->Flags(), (QList<double>{12.5, 40, 75}));

        player->position = 13;
        QVERIFY(program.RunAction(ActionTable::NextFlag));
        QCOMPARE(player->position, 40.0);
        QVERIFY(program.RunAction(ActionTable::NextFlag));
        QCOMPARE(player->position, 75.0);
        QVERIFY(!program.RunAction(ActionTable::NextFlag));
        player->position = 39;
        QVERIFY(program.RunAction(ActionTable::PreviousFlag));
        QCOMPARE(player->position, 12.5);

        QVERIFY(program.RunAction(ActionTable::MarkDone));
        QTRY_VERIFY(QFileInfo::exists(done + "/a.vtt"));
        QFile cues(done + "/a.vtt");
        QVERIFY(cues.open(QIODevice::ReadOnly));
        QCOMPARE(cues.readAll(), QByteArray("WEBVTT\n\n"
                                            "00:00:12.500 --> 00:00:17.500\n??\n\n"
                                            "00:00:40.000 --> 00:00:45.000\n?? name unclear\n\n"
                                            "00:01:15.000 --> 00:01:20.000\n??\n"));
        QVERIFY(!QFileInfo::exists(inbox + "/a.vtt"));
    }
};

QTEST_MAIN(TestProgramDictation)
#include "test_ProgramDictation.moc"
