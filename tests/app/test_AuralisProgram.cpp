#include "ActionTable.h"
#include "AuralisProgram.h"
#include "ElidedLabel.h"
#include "FileKey.h"
#include "StateFile.h"
#include "StateStore.h"
#include "FakeMediaPlayer.h"
#include "ProgramFolders.h"
#include "TranscriptionOptions.h"
#include "WaveformView.h"
#include "WinHook.h"
#include "dictation/DictationFixture.h"
#include "frmFootPedal.h"
#include "frmTranscriptionSettings.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/qtestspontaneevent.h>
#include <QToolTip>

namespace {

QAction* Item(QWidget& window, const char* name) {
    return window.findChild<QAction*>(QLatin1String(name));
}

// The typist's close of a window, as the window manager sends it.
void CloseAsTypist(QWidget& window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(window.windowHandle(), &close);
}

} // namespace

using StoredSettings::Store;

class TestAuralisProgram : public QObject {
    Q_OBJECT

private:
    ProgramFolders folders_;

private Q_SLOTS:
    void initTestCase() { folders_.Use(); }
    void init() { folders_.Clear(); }

    void menuTree() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        QStringList captions;
        for (QAction* top : window.menuBar()->actions()) {
            captions << top->text();
            for (QAction* item : top->menu()->actions()) {
                captions << QStringLiteral("  ") +
                                (item->isSeparator() ? QStringLiteral("-") : item->text());
                if (item->menu())
                    for (QAction* sub : item->menu()->actions())
                        captions << QStringLiteral("    ") + sub->text();
            }
        }
        const QStringList expected{"&File",
                                   "  &Open",
                                   "  Open &URL",
                                   "  -",
                                   "  &Exit",
                                   "&Actions",
                                   "  &Play/Pause",
                                   "  &Rewind",
                                   "  &Go to Beginning",
                                   "&Features",
                                   "  &Decrease Playrate",
                                   "  &Increase Playrate",
                                   "  -",
                                   "  &Enable Voice Control",
                                   "  -",
                                   "  &Profile Settings",
                                   "  -",
                                   "  Player &Options",
                                   "  -",
                                   "  &Foot Pedal...",
                                   "  &Transcription Settings...",
                                   "  Show &Waveform",
                                   "  &Sound...",
                                   "  Show &Video...",
                                   "  &Keys on This Desktop...",
                                   "&Position",
                                   "  &Copy Timestamp",
                                   "  Go to &Timestamp",
                                   "  -",
                                   "  Go to T&ime...",
                                   "  -",
                                   "  &Flag This Spot",
                                   "  Ne&xt Flag",
                                   "  Pre&vious Flag",
                                   "  Flag with &Note...",
                                   "&Loops and Phrases",
                                   "  &Loop the Last Seconds",
                                   "  Mark Loop &Start (A)",
                                   "  Mark Loop &End (B)",
                                   "  Loop &Off",
                                   "  -",
                                   "  &Next Phrase",
                                   "  &Previous Phrase",
                                   "&Sound",
                                   "  Sp&eech Band On/Off",
                                   "  &Noise Reduction On/Off",
                                   "  &Level Voices On/Off",
                                   "  -",
                                   "  Next Volume &Boost",
                                   "  -",
                                   "  B&oth Channels",
                                   "  Le&ft Channel Only",
                                   "  &Right Channel Only",
                                   "  Channels Mixed to &Mono",
                                   "  -",
                                   "  Skip &Pauses On/Off",
                                   "&Dictation",
                                   "  Dictation &List...",
                                   "  -",
                                   "  Mark Dictation &Done",
                                   "  Mark Done and Ne&xt",
                                   "  &Next Dictation",
                                   "&Help",
                                   "  &Contents",
                                   "  &Index",
                                   "  &Search",
                                   "  -",
                                   "  &Technical Support",
                                   "  Corvane on the &Web",
                                   "    Other &Products",
                                   "    &Online Support",
                                   "  -",
                                   "  &About"};
        QCOMPARE(captions, expected);
        // What a screen reader reads: each item's name without any access-key mark.
        for (QMenu* menu : window.findChildren<QMenu*>()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
            QVERIFY(accessible);
            for (int i = 0; i < accessible->childCount(); ++i) {
                const QString name = accessible->child(i)->text(QAccessible::Name);
                QVERIFY2(!name.contains(QLatin1Char('&')), qPrintable(name));
            }
        }
        QVERIFY(!Item(window, "mnuVoiceControl")->isEnabled());
        for (QAction* action : window.findChildren<QAction*>())
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    }

    void controlsAfterLoad() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        QCOMPARE(window.windowTitle(), QStringLiteral("Auralis 2000"));
        auto* rates = window.findChild<QComboBox*>(QStringLiteral("cmbPlayRate"));
        QStringList items;
        for (int i = 0; i < rates->count(); ++i)
            items << rates->itemText(i);
        QCOMPARE(items, (QStringList{"0.60", "0.65", "0.70", "0.75", "0.80", "0.85", "0.90", "0.95",
                                     "1.00", "1.05", "1.10", "1.15", "1.20", "2.00"}));
        QCOMPARE(rates->currentText(), QStringLiteral("1.00"));
        QVERIFY(!rates->isEditable());
        QVERIFY(!window.findChild<QLineEdit*>(QStringLiteral("txtFileName"))->isEnabled());
        auto* open = window.findChild<QPushButton*>(QStringLiteral("cmdOpen"));
        QCOMPARE(open->text(), QStringLiteral("..."));
        QCOMPARE(open->toolTip(), QStringLiteral("Open File or URL"));
        QCOMPARE(rates->nextInFocusChain(), open);
    }

    void amountsFromTheStore_data() {
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("rewind");
        QTest::addColumn<int>("forwardSeconds");
        QTest::addColumn<int>("rewindSeconds");
        QTest::newRow("nothing stored") << ""
                                        << "" << 4 << 4;
        QTest::newRow("whole and halves") << "7"
                                          << "2.5" << 7 << 2;
        QTest::newRow("half to even upwards") << "3.5"
                                              << "10" << 4 << 10;
        QTest::newRow("garbage") << "ab"
                                 << "99999999999" << 4 << 4;
    }
    void amountsFromTheStore() {
        QFETCH(QString, forward);
        QFETCH(QString, rewind);
        QFETCH(int, forwardSeconds);
        QFETCH(int, rewindSeconds);
        if (!forward.isEmpty())
            Store(mod_RegistryAPI::FastForwardKey, forward);
        if (!rewind.isEmpty())
            Store(mod_RegistryAPI::RewindKey, rewind);
        AuralisProgram program(new FakeMediaPlayer, QString());
        QCOMPARE(program.FastForwardSeconds(), forwardSeconds);
        QCOMPARE(program.RewindSeconds(), rewindSeconds);
    }

    void menuItemsReachTheTransport() {
        Store(mod_RegistryAPI::RewindKey, QStringLiteral("3"));
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        player->fileName = QStringLiteral("/d/memo.wav");
        player->position = 10;
        player->duration = 60;
        player->commands.clear();
        Item(window, "mnuRewind")->trigger();
        Item(window, "mnuGoToBeginning")->trigger();
        Item(window, "mnuPlay")->trigger();
        Item(window, "mnuIncrease")->trigger();
        Item(window, "mnuDecrease")->trigger();
        Item(window, "mnuDecrease")->trigger();
        Item(window, "mnuOptions")->trigger();
        QCOMPARE(player->commands,
                 (QStringList{"SetCurrentPosition 7", "SetCurrentPosition 0", "Play",
                              "SetRate 1.05", "SetRate 1", "SetRate 0.95", "ShowDialog 2"}));
        player->commands.clear();
        for (const char* idle :
             {"mnuVoiceControl", "mnuContents", "mnuIndex", "mnuSearch", "mnuTechnicalSupport"})
            Item(window, idle)->trigger();
        QVERIFY(player->commands.isEmpty());
    }

    void commandLineReachesThePlayer() {
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QStringLiteral("\"/d/memo 1.wav\""));
        frmMain& window = program.Window();
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtFileName"))->text(),
                 QStringLiteral("/d/memo 1.wav"));
        QVERIFY(player->commands.contains(QStringLiteral("SetFileName /d/memo 1.wav")));
        QCOMPARE(window.Cmndlg().FileName, QString());
    }

    void commandLineVoxOpensItsWave() {
        QTemporaryDir dir;
        const QString vox = dir.filePath(QStringLiteral("memo.vox"));
        QFile file(vox);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(800, '\x42'));
        file.close();
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, vox);
        frmMain& window = program.Window();
        const QString wave = dir.filePath(QStringLiteral("memo.wav"));
        QTRY_COMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtFileName"))->text(), wave);
        QCOMPARE(player->fileName, wave);
        QCOMPARE(QFileInfo(wave).size(), 44 + 1600);
    }

    void playerFailureShowsTheMessage() {
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        Q_EMIT player->Error();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox*>()) != nullptr);
        QCOMPARE(box->text(), QStringLiteral("Error opening file or file does not exist"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    }

    // A burst of failed hand-overs leaves one box, telling of the newest.
    void failedHandOversShowOneBox() {
        QTemporaryDir dir;
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        window.show();
        for (const char* name : {"a.vox", "b.vox", "c.vox"})
            program.OpenHandedOver(dir.filePath(QLatin1String(name)));
        QTRY_VERIFY(window.findChild<QMessageBox*>() != nullptr);
        QTRY_VERIFY(window.findChild<QMessageBox*>()->informativeText().contains(
            QStringLiteral("c.vox")));
        QCOMPARE(window.findChildren<QMessageBox*>().size(), 1);
    }

    // A bad file on the command line is found while the window is built; the message waits for
    // the window and stands over it.
    void startUpFailureIsShownOverTheWindow() {
        QTemporaryDir dir;
        AuralisProgram program(new FakeMediaPlayer, dir.filePath(QStringLiteral("missing.vox")));
        frmMain& window = program.Window();
        QVERIFY(!window.findChild<QMessageBox*>());
        window.move(300, 200);
        window.show();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox*>()) != nullptr && box->isVisible());
        QVERIFY(
            (box->frameGeometry().center() - window.frameGeometry().center()).manhattanLength() <
            10);
    }

    void footPedalDialogFromTheMenu() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        window.show();
        Item(window, "mnuFootPedal")->trigger();
        auto* dialog = window.findChild<frmFootPedal*>();
        QVERIFY(dialog && dialog->isVisible());
    }

    // The File menu between its line and Exit, as shown.
    static QStringList FileMenu(frmMain& window) {
        auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
        Q_EMIT file->aboutToShow();
        QStringList captions;
        for (QAction* item : file->actions())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return captions.mid(3);
    }

    // Names that loaded, newest first with their access numbers; one that is gone is reported
    // and leaves the list, the loaded file staying.
    void recentNamesInTheFileMenu() {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a&b.wav"));
        const QString second = dir.filePath(QStringLiteral("memo.wav"));
        for (const QString& name : {first, second}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        QCOMPARE(FileMenu(window), QStringList{"&Exit"});
        for (const QString& name : {first, second, QStringLiteral("https://u:secret@host/x.mp3")}) {
            window.Cmndlg().SetShower([name](const CommonDialog&, QWidget*) { return name; });
            Item(window, "mnuOpen")->trigger();
            Q_EMIT player->DurationChanged(0, 60);
        }
        const QString canonical = QFileInfo(dir.path()).canonicalFilePath();
        QCOMPARE(FileMenu(window),
                 (QStringList{"&1 https://u@host/x.mp3", "&2 " + canonical + "/memo.wav",
                              "&3 " + canonical + "/a&&b.wav", "-", "&Exit"}));

        Item(window, "mnuRecent2")->trigger();
        QCOMPARE(player->fileName, canonical + "/memo.wav");
        QVERIFY(QFile::remove(first));
        player->commands.clear();
        Item(window, "mnuRecent3")->trigger();
        QVERIFY(player->commands.isEmpty());
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox*>()) != nullptr);
        QCOMPARE(box->text(), QStringLiteral("Error opening file or file does not exist"));
        QCOMPARE(FileMenu(window), (QStringList{"&1 https://u@host/x.mp3",
                                                "&2 " + canonical + "/memo.wav", "-", "&Exit"}));
    }

    void timestampsThroughTheClipboard() {
        Store(TranscriptionOptions::TimestampOffsetKey, QStringLiteral("3600"));
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        window.show();
        player->fileName = QStringLiteral("/d/memo.wav");
        player->duration = 600;
        player->position = 62.5;
        Item(window, "copy-timestamp")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[01:01:02]"));

        player->commands.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("at #01:09:59-5# she said"));
        Item(window, "goto-timestamp")->trigger();
        QCOMPARE(player->commands, QStringList{"SetCurrentPosition 599.5"});

        const QString caption = window.windowTitle();
        for (const QString& text :
             {QStringLiteral("nothing"), QString(5'000'000, QLatin1Char('9'))}) {
            player->commands.clear();
            QToolTip::hideText();
            QGuiApplication::clipboard()->setText(text);
            Item(window, "goto-timestamp")->trigger();
            QVERIFY(player->commands.isEmpty());
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY(
                QToolTip::text().startsWith(QStringLiteral("The clipboard holds no timestamp")));
            QCOMPARE(window.windowTitle(), caption);
            QVERIFY(!window.findChild<QMessageBox*>());
        }
    }

    // The rate chosen comes back at the next start, unless the typist turned that off.
    void rateRemembered() {
        const auto startRate = [] {
            AuralisProgram program(new FakeMediaPlayer, QString());
            frmMain& window = program.Window();
            return window.findChild<QComboBox*>(QStringLiteral("cmbPlayRate"))->currentText();
        };
        {
            AuralisProgram program(new FakeMediaPlayer, QString());
            frmMain& window = program.Window();
            window.StepPlayRate(QStringLiteral("Increment"));
            window.StepPlayRate(QStringLiteral("Increment"));
        }
        QCOMPARE(startRate(), QStringLiteral("1.10"));
        Store(TranscriptionOptions::RememberRateKey, QStringLiteral("0"));
        QCOMPARE(startRate(), QStringLiteral("1.00"));
    }

    // The program ends with every dialog of the Features menu shown and a file loaded: each part
    // goes once, in its order (the sanitizers see a double delete or a use after it).
    void endsWithEveryDialogShown() {
        auto* player = new FakeMediaPlayer;
        auto program = std::make_unique<AuralisProgram>(player, QString());
        frmMain& window = program->Window();
        window.show();
        player->fileName = QStringLiteral("/d/memo.wav");
        player->duration = 100;
        player->position = 30;
        for (const char* item : {"mnuProfileSettings", "mnuFootPedal", "mnuTranscriptionSettings",
                                 "mnuDesktopKeys", "mnuAbout"})
            Item(window, item)->trigger();
        QCOMPARE(window.findChildren<QDialog*>().size(), 5);
        program.reset();
    }

    // A file with a picture shows the video window, one without hides it; closing it keeps the
    // next picture away until Features > Show Video... is checked again.
    void videoWindowFollowsThePicture() {
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        const auto video = [&window] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("frmVideo"))
                    return top;
            return static_cast<QWidget*>(nullptr);
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(video() == nullptr);
        QAction* menuItem = Item(window, "mnuShowVideo");
        player->hasVideo = true;
        Q_EMIT player->VideoChanged(true);
        QVERIFY(video() && video()->isVisible());
        // Beside the main window, which stays in view.
        QVERIFY(!video()->frameGeometry().intersects(window.frameGeometry()));
        QVERIFY(video()->findChild<QWidget*>(QStringLiteral("FakeVideoView")));
        QVERIFY(menuItem->isChecked());
        player->hasVideo = false;
        Q_EMIT player->VideoChanged(false);
        QVERIFY(!video()->isVisible());
        QVERIFY(!menuItem->isChecked());

        player->hasVideo = true;
        Q_EMIT player->VideoChanged(true);
        CloseAsTypist(*video());
        QVERIFY(!video()->isVisible());
        QVERIFY(!menuItem->isChecked());
        Q_EMIT player->VideoChanged(true);
        QVERIFY(!video()->isVisible());
        menuItem->trigger();
        QVERIFY(video()->isVisible());
        QVERIFY(menuItem->isChecked());
    }

    // Closing the main window ends the program as File > Exit does, also while the video window
    // and the dictation list are shown: no window of it is left (the keys and the pedal go with
    // it), and the video window closed on the way out leaves Show Video as it was.
    void closingTheWindowEndsTheProgram_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("window closed") << false;
        QTest::newRow("File > Exit") << true;
    }
    void closingTheWindowEndsTheProgram() {
        QFETCH(bool, byMenu);
        Store(QStringLiteral("Show Video"), QStringLiteral("1"));
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        window.show();
        player->hasVideo = true;
        Q_EMIT player->VideoChanged(true);
        QVERIFY(program.RunAction(ActionTable::ShowList));
        QTimer::singleShot(0, &window, [&window, byMenu] {
            if (byMenu)
                Item(window, "mnuExit")->trigger();
            else
                CloseAsTypist(window);
        });
        QTimer hangs;
        hangs.callOnTimeout([] { QCoreApplication::exit(1); });
        hangs.start(30000);
        QCOMPARE(QApplication::exec(), 0);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
        QCOMPARE(StoredSettings::Stored(QStringLiteral("Show Video")), QStringLiteral("1"));
    }

    // The status line tells which sound switches are on, as they change; a file put back where
    // it was left says where, in passing.
    void statusLineTellsSwitchesAndResume() {
        QTemporaryDir dir;
        const QString memo = dir.filePath(QStringLiteral("memo.wav"));
        QVERIFY(DictationFixture::WriteBytes(memo, "RIFF"));
        {
            StateStore store(std::make_unique<StateFile>());
            store.KeepPosition(*FileKey::Of(memo), 23.4);
        }
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, memo);
        frmMain& window = program.Window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* switches = window.findChild<ElidedLabel*>(QStringLiteral("lblSwitches"));
        QVERIFY(switches);
        QCOMPARE(switches->FullText(), QString());
        QVERIFY(program.RunAction(ActionTable::SpeechBand));
        QVERIFY(program.RunAction(ActionTable::ChannelLeft));
        QCOMPARE(switches->FullText(), QStringLiteral("Speech band, Left only"));
        QVERIFY(program.RunAction(ActionTable::SpeechBand));
        QVERIFY(program.RunAction(ActionTable::ChannelBoth));
        QCOMPARE(switches->FullText(), QString());

        QCOMPARE(player->fileName, memo);
        QToolTip::hideText();
        Q_EMIT player->DurationChanged(0, 600);
        QTRY_COMPARE(player->position, 23.4);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Resumed at 0:23"));
    }

    // Every action of the table has its handler in the program, and says what it did: the
    // dictation list's refuse while the loaded file is not in the list and nothing waits, the
    // flags' while the loaded file is no file on a disk.
    void everyActionIsHandled() {
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        program.Window().show();
        player->fileName = QStringLiteral("/d/memo.wav");
        player->duration = 100;
        const QStringList refused{ActionTable::MarkDone,     ActionTable::MarkDoneNext,
                                  ActionTable::NextDictation, ActionTable::Flag,
                                  ActionTable::NextFlag,     ActionTable::PreviousFlag,
                                  ActionTable::FlagNote};
        for (const QString& id : ActionTable::Ids())
            QVERIFY2(program.RunAction(id) == !refused.contains(id), qPrintable(id));
        QVERIFY(!program.RunAction(QStringLiteral("no-such-action")));
    }

    // Every action but those the main window's own menus leave out (fast forward and the end,
    // play and pause alone) is an item of some menu, which runs it; the newer actions' items show
    // the key chosen for them and their switch's state, read again as the menu opens.
    void everyActionInAMenu() {
        Store(QStringLiteral("Key Speech Band"), QStringLiteral("Ctrl+Alt+S"));
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        window.show();
        QStringList reachable;
        QList<QAction*> items;
        for (QAction* top : window.menuBar()->actions())
            for (QAction* item : top->menu()->actions())
                if (ActionTable::Ids().contains(item->data().toString())) {
                    reachable << item->data().toString();
                    items << item;
                }
        QStringList expected = ActionTable::Ids();
        for (const QString& id : {ActionTable::Play, ActionTable::Pause, ActionTable::FastForward,
                                  ActionTable::End})
            expected.removeOne(id);
        reachable.sort();
        expected.sort();
        QCOMPARE(reachable, expected);

        QMenu* sound = window.findChild<QMenu*>(QStringLiteral("mnuSound"));
        QAction* speechBand = Item(window, "speech-band");
        QCOMPARE(speechBand->text(), QStringLiteral("Sp&eech Band On/Off\tCtrl+Alt+S"));
        QCOMPARE(Item(window, "noise-reduction")->text(), QStringLiteral("&Noise Reduction On/Off"));
        QVERIFY(!speechBand->isChecked());
        speechBand->trigger();
        QVERIFY(speechBand->isChecked());
        QVERIFY(program.RunAction(ActionTable::SpeechBand));
        QVERIFY(speechBand->isChecked());
        Q_EMIT sound->aboutToShow();
        QVERIFY(!speechBand->isChecked());
        QVERIFY(Item(window, "channel-both")->isChecked());
        Item(window, "channel-mono")->trigger();
        QVERIFY(!Item(window, "channel-both")->isChecked());
        QVERIFY(Item(window, "channel-mono")->isChecked());
        QVERIFY(!Item(window, "volume-boost")->isCheckable());
        for (QAction* item : items)
            QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
    }

    // Go to Time... takes a typed time to the player; Sound... shows its dialog once; a file
    // dropped onto the window opens as File > Open opens it.
    void soundMenusAndDrops() {
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        window.show();
        player->fileName = QStringLiteral("/d/memo.wav");
        player->duration = 100;
        Item(window, "goto-time")->trigger();
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("frmGoToTime"));
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("1:02"));
        dialog->accept();
        QCOMPARE(player->position, 62.0);

        Item(window, "mnuSound")->trigger();
        Item(window, "mnuSound")->trigger();
        QCOMPARE(window.findChildren<QDialog*>(QStringLiteral("frmSound")).size(), 1);

        QTemporaryDir dir;
        const QString memo = dir.filePath(QStringLiteral("dropped memo.wav"));
        QFile file(memo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(memo)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QTRY_COMPARE(player->fileName, memo);
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtFileName"))->text(), memo);

        // The A-B loop is shaded in the waveform while it runs.
        auto* waveform = window.findChild<WaveformView*>();
        player->duration = 100;
        player->position = 2;
        program.RunAction(QStringLiteral("mark-a"));
        QCOMPARE(waveform->ShadedSpan(), std::nullopt);
        player->position = 6;
        program.RunAction(QStringLiteral("mark-b"));
        QCOMPARE(waveform->ShadedSpan(), std::optional(std::pair(2.0, 6.0)));
        program.RunAction(QStringLiteral("loop-off"));
        QCOMPARE(waveform->ShadedSpan(), std::nullopt);
    }

    void transcriptionSettingsFromTheMenu() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        window.show();
        Item(window, "mnuTranscriptionSettings")->trigger();
        Item(window, "mnuTranscriptionSettings")->trigger();
        QCOMPARE(window.findChildren<frmTranscriptionSettings*>().size(), 1);
        QVERIFY(window.findChild<frmTranscriptionSettings*>()->isVisible());
    }

    void openDialogCancelShowsNothing() {
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        window.Cmndlg().SetShower([](const CommonDialog&, QWidget*) { return std::nullopt; });
        window.findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
        QVERIFY(!window.findChild<QMessageBox*>());
        QVERIFY(player->fileName.isEmpty());
        window.Cmndlg().SetShower(
            [](const CommonDialog&, QWidget*) { return QStringLiteral("/d/x.mp3"); });
        Item(window, "mnuOpen")->trigger();
        QCOMPARE(player->fileName, QStringLiteral("/d/x.mp3"));
    }

    // The hook's report runs the key's routine and is consumed, F8 included; nothing is reported
    // to the typist on the offscreen platform.
    void hookKeysReachTheTransport() {
        Store(mod_RegistryAPI::RewindKey, QStringLiteral("3"));
        Store(mod_RegistryAPI::FastForwardKey, QStringLiteral("5"));
        auto* player = new FakeMediaPlayer;
        AuralisProgram program(player, QString());
        frmMain& window = program.Window();
        WinHook* hook = &program.Hook();
        QVERIFY(!window.findChild<QMessageBox*>(QStringLiteral("msgNotice")));
        player->fileName = QStringLiteral("/d/memo.wav");
        player->playState = MediaPlayerControl::Playing;
        player->duration = 100;
        const QList<QPair<qint32, QStringList>> table{{19, {"Pause"}},
                                                      {118, {"Pause"}},
                                                      {119, {}},
                                                      {120, {"SetCurrentPosition 0"}},
                                                      {121, {"SetCurrentPosition 27"}},
                                                      {122, {"SetCurrentPosition 35"}},
                                                      {123, {"SetCurrentPosition 100"}}};
        for (const auto& [code, commands] : table) {
            player->position = 30;
            player->commands.clear();
            qint32 key = code;
            bool consumed = false;
            Q_EMIT hook->KeyDown(key, consumed);
            QVERIFY2(consumed, qPrintable(QString::number(code)));
            QCOMPARE(player->commands, commands);
        }
    }

    // A key the typist chose runs its action; storing other keys in the dialog takes effect at
    // once, and choosing a key lets every key through meanwhile.
    void chosenKeysRunTheirActions() {
        Store(QStringLiteral("Key Increase Playrate"), QStringLiteral("Ctrl+Alt+Up"));
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& window = program.Window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* rate = window.findChild<QComboBox*>(QStringLiteral("cmbPlayRate"));
        const auto press = [](QWidget* form, Qt::Key key) {
            QTest::keyClick(form->windowHandle(), key, Qt::ControlModifier | Qt::AltModifier);
        };
        press(&window, Qt::Key_Up);
        QCOMPARE(rate->currentText(), QStringLiteral("1.05"));

        Item(window, "mnuTranscriptionSettings")->trigger();
        auto* dialog = window.findChild<frmTranscriptionSettings*>();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tblKeys"));
        const auto choose = [&](Qt::Key key) {
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(9, 1)).center());
            QTRY_VERIFY(table->hasFocus());
            press(dialog, key);
        };
        choose(Qt::Key_Up);
        QCOMPARE(rate->currentText(), QStringLiteral("1.05"));
        delete dialog->findChild<QMessageBox*>(QStringLiteral("msgKeyRefused"));
        choose(Qt::Key_Down);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        press(&window, Qt::Key_Down);
        QCOMPARE(rate->currentText(), QStringLiteral("1.00"));

        // Keys on This Desktop lists the key as now chosen.
        Item(window, "mnuDesktopKeys")->trigger();
        auto* keys = window.findChild<QTreeWidget*>(QStringLiteral("lstKeys"));
        QVERIFY(keys);
        const QList<QTreeWidgetItem*> rows =
            keys->findItems(ActionTable::Caption(ActionTable::Slower), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front()->text(1), QKeySequence(QStringLiteral("Ctrl+Alt+Down"))
                                            .toString(QKeySequence::NativeText));
    }
};

QTEST_MAIN(TestAuralisProgram)
#include "test_AuralisProgram.moc"
