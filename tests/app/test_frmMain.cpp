/*
 * Drives the main window from the player's side and the user's side and reads back what it shows.
 * A test sets fields of the fake player and then emits the matching signal itself, and the
 * commands the window gives the player collect in a list. Menu items are triggered by object name,
 * and web links go to a recorder instead of a browser. Each test builds its own Form, so neither
 * window nor player is carried over to the next.
 */
#include "FakeMediaPlayer.h"
#include "PeaksSource.h"
#include "frmMain.h"
#include "support/StoredSettings.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// Searches the whole tree below the window; the name must match the object name exactly, or the
// result is null.
QAction* Item(QWidget& window, const char* name) {
    return window.findChild<QAction*>(QLatin1String(name));
}

// A waveform that never gets peaks.
class NoPeaks : public PeaksSource {
public:
    void Request(const QString&) override {}
};

// The main window alone, on a fake player, as the program builds it before wiring it.
struct Form {
    std::unique_ptr<FakeMediaPlayer> player = std::make_unique<FakeMediaPlayer>();
    NoPeaks peaks;
    // Must stay the last member: it is built from the other two, and as members are destroyed in
    // reverse order, it goes before the player and peaks it was given.
    frmMain window{player.get(), peaks};
};

// Captures what the Help menu's links ask the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to be a slot, because QDesktopServices calls the handler by its name, given as the text
    // "Open".
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

// The main window as a form: what it shows of the player, its menus' own state, its fixed size
// and its own boxes. What its choices do in the program is test_AuralisProgram's.
class TestFrmMain : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    const StoredSettings::OwnFile settings_{config_.filePath(QStringLiteral("Corvane Software.conf"))};

private Q_SLOTS:
    void actionsFollowTheLoadedFile() {
        Form form;
        FakeMediaPlayer* player = form.player.get();
        frmMain& window = form.window;
        const QList<QAction*> actions =
            window.findChild<QMenu*>(QStringLiteral("mnuActions"))->actions();
        window.UpdateActionsMenu();
        for (QAction* action : actions)
            QVERIFY(!action->isEnabled());
        player->fileName = QStringLiteral("/d/memo.wav");
        // Emitted by hand in place of opening the menu, so this also checks that opening it
        // refreshes the items.
        Q_EMIT window.findChild<QMenu*>(QStringLiteral("mnuActions"))->aboutToShow();
        for (QAction* action : actions)
            QVERIFY(action->isEnabled());
    }

    void rateIsReappliedOnPlayerNotifications() {
        Form form;
        FakeMediaPlayer* player = form.player.get();
        frmMain& window = form.window;
        window.StepPlayRate(QStringLiteral("Decrement"));
        // Drops what the step itself sent, leaving only the commands caused by the signals below.
        player->commands.clear();
        Q_EMIT player->OpenStateChanged(0, 1);
        Q_EMIT player->DurationChanged(0, 60);
        Q_EMIT player->PositionChanged(0, 5);
        Q_EMIT player->PlayStateChanged(2);
        Q_EMIT player->EndOfStream(0);
        // One step down from 1.00 is 0.95. Five signals must give exactly three SetRate commands
        // and nothing else, so two of them leave the rate alone; the list does not tell which.
        QCOMPARE(player->commands, (QStringList{"SetRate 0.95", "SetRate 0.95", "SetRate 0.95"}));
    }

    void captionFollowsProgress() {
        Form form;
        FakeMediaPlayer* player = form.player.get();
        frmMain& window = form.window;
        Q_EMIT player->PlayStateChanged(2);
        QCOMPARE(window.windowTitle(), QStringLiteral("Auralis 2000"));
        player->duration = 600;
        player->position = 300;
        // 300 of 600 seconds is 50%.
        Q_EMIT player->PositionChanged(0, 300);
        QCOMPARE(window.windowTitle(), QStringLiteral("Auralis 2000 - 50%"));
        player->position = 600;
        Q_EMIT player->EndOfStream(0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Auralis 2000 - 100%"));
        // A length of 0 gives no percentage, so the caption keeps the last one instead of dividing
        // by zero.
        player->duration = 0;
        window.UpdateTitleProgress();
        QCOMPARE(window.windowTitle(), QStringLiteral("Auralis 2000 - 100%"));
        player->duration = 600;
        player->position = 60;
        // No signal is emitted after this change: the window has to notice it by itself within
        // three seconds, and 60 of 600 is 10%.
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Auralis 2000 - 10%"), 3000);
    }

    // The status line shows the position of the length and the time left at the rate chosen;
    // the caption keeps its percent.
    void statusLineShowsTimeLeft() {
        Form form;
        FakeMediaPlayer* player = form.player.get();
        frmMain& window = form.window;
        auto* position = window.findChild<QLabel*>(QStringLiteral("lblPosition"));
        auto* remaining = window.findChild<QLabel*>(QStringLiteral("lblRemaining"));
        QVERIFY(position && remaining);
        // No file name is set yet, so both labels stay empty even though a position is reported.
        Q_EMIT player->PositionChanged(0, 0);
        QCOMPARE(position->text() + remaining->text(), QString());

        player->fileName = QStringLiteral("/d/memo.wav");
        player->duration = 70;
        player->position = 7;
        Q_EMIT player->PositionChanged(0, 7);
        QCOMPARE(position->text(), QStringLiteral("0:07 / 1:10"));
        // 70 - 7 = 63 seconds, or 1:03. At the rate of 0.60 below, the same 63 seconds take 63 /
        // 0.6 = 105, or 1:45, and the label changes without a new signal from the player.
        QCOMPARE(remaining->text(), QStringLiteral("1:03 left"));
        window.SetPlayRateText(QStringLiteral("0.60"));
        QCOMPARE(remaining->text(), QStringLiteral("1:45 left"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Auralis 2000 - 10%"));

        // While playing, it follows the player's clock within a tenth of a second.
        auto* refresh = window.findChild<QTimer*>(QStringLiteral("tmrStatus"));
        // The timer must rest until the player reports that it is playing, and stop again on
        // pause.
        QVERIFY(refresh && !refresh->isActive());
        // The field and the signal are set together, so that the window finds the same state
        // whether it asks the player or uses the argument.
        player->playState = MediaPlayerControl::Playing;
        Q_EMIT player->PlayStateChanged(MediaPlayerControl::Playing);
        QVERIFY(refresh->isActive());
        QVERIFY(refresh->interval() <= 100);
        player->position = 8.05;
        // Fires the timer by hand, so the test need not wait; 8.05 seconds is shown as 0:08.
        QMetaObject::invokeMethod(refresh, "timeout");
        QCOMPARE(position->text(), QStringLiteral("0:08 / 1:10"));
        player->playState = MediaPlayerControl::Paused;
        Q_EMIT player->PlayStateChanged(MediaPlayerControl::Paused);
        QVERIFY(!refresh->isActive());
        window.SetPlayRateText(QStringLiteral("1.00"));

        // A stream of unknown length: the position alone.
        player->duration = 0;
        player->position = 3725;
        Q_EMIT player->PositionChanged(7, 3725);
        // 3725 is 1 * 3600 + 2 * 60 + 5. The hours appear only when there are some, as 0:07 above
        // shows.
        QCOMPARE(position->text(), QStringLiteral("1:02:05"));
        QCOMPARE(remaining->text(), QString());
    }

    void windowHasAFixedSize() {
        Form form;
        frmMain& window = form.window;
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    void aboutBoxOnceAtATime() {
        Form form;
        frmMain& window = form.window;
        window.show();
        Item(window, "mnuAbout")->trigger();
        // The second trigger comes while the first box is still open, so the first must return
        // without waiting for the box to close.
        Item(window, "mnuAbout")->trigger();
        QCOMPARE(window.findChildren<QDialog*>().size(), 1);
    }

    void webLinksOpenTheMakersSite() {
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
        Form form;
        frmMain& window = form.window;
        Item(window, "mnuProducts")->trigger();
        Item(window, "mnuOnlineSupport")->trigger();
        // Taken off before the comparison, since a failed QCOMPARE returns at once and would leave
        // the handler pointing to a recorder that no longer exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(frmMain::MakerWebSite + "/spec.htm"),
                                               QUrl(frmMain::MakerWebSite + "/support")}));
    }
};

QTEST_MAIN(TestFrmMain)
#include "test_frmMain.moc"
