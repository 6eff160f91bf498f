/*
 * Checks how pedal presses turn into player commands, and how the pedal's options are stored.
 * Before each test init sets the player to second 50 of 100, paused, and builds a new action table
 * and a new PedalActions on it; a press then runs through the pedal's signal and the table into
 * the player's list of commands, which the tests compare in order. The tests set the play state by
 * hand where an action depends on it. The last ones leave the pedal aside and exchange
 * PedalOptions with a temporary settings file.
 */
#include "ActionTable.h"
#include "support/TransportTable.h"
#include "FakeFootPedal.h"
#include "FakeMediaPlayer.h"
#include "PedalActions.h"
#include "PedalOptions.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The pedal's actions on a fake pedal and a fake player, 4 seconds for rewind and fast forward;
// steps of the rate list show among the player's commands as "Rate Increment".
class TestPedalActions : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    // Takes its path from config_, so it must be declared after it. The name is the same as the
    // one init removes.
    const StoredSettings::OwnFile settings_{config_.filePath("Corvane Software.conf")};
    FakeMediaPlayer player_;
    std::unique_ptr<TransportTable> table_;
    FakeFootPedal pedal_;
    std::unique_ptr<PedalActions> actions_;

    void Use(const PedalOptions& options) { actions_->SetOptions(options); }
    // Changes the action of one pedal and leaves the defaults for the rest: rewind on the left,
    // play-while-held in the middle, fast forward on the right.
    static PedalOptions With(Pedal pedal, const QString& action) {
        PedalOptions options;
        options.ActionOf(pedal) = action;
        return options;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(config_.isValid()); }
    void init() {
        // The settings would otherwise carry over between tests and table rows; the "nothing
        // stored" row depends on their absence.
        QFile::remove(config_.filePath("Corvane Software.conf"));
        player_.fileName = "memo.wav";
        player_.duration = 100;
        player_.position = 50;
        player_.playState = MediaPlayerControl::Paused;
        player_.commands.clear();
        table_ = std::make_unique<TransportTable>(player_, [this](const QString& direction) {
            player_.commands << "Rate " + direction;
        });
        actions_ = std::make_unique<PedalActions>(pedal_, table_->actions);
    }

    void playWhileHeld_data() {
        QTest::addColumn<double>("backstep");
        QTest::addColumn<QStringList>("onRelease");
        QTest::newRow("no backstep") << 0.0 << QStringList{"Pause"};
        // The release pauses first and then steps back from second 50: 50 - 1.5 = 48.5. A backstep
        // of 80 would give -30 and is held at 0.
        QTest::newRow("backstep") << 1.5 << QStringList{"Pause", "SetCurrentPosition 48.5"};
        QTest::newRow("backstep before the start")
            << 80.0 << QStringList{"Pause", "SetCurrentPosition 0"};
    }
    void playWhileHeld() {
        QFETCH(double, backstep);
        QFETCH(QStringList, onRelease);
        PedalOptions options;
        options.backstepSeconds = backstep;
        Use(options);
        pedal_.Press(Pedal::Middle);
        QCOMPARE(player_.commands, QStringList{"Play"});
        // Puts the player in the state that the Play just logged would lead to, before the pedal
        // is released.
        player_.playState = MediaPlayerControl::Playing;
        player_.commands.clear();
        pedal_.Release(Pedal::Middle);
        QCOMPARE(player_.commands, onRelease);
    }

    // Two pedals now share play-while-held. The second press adds no further Play, and the first
    // release does not pause while the other pedal is down; only the last release does.
    void anotherPlayingPedalKeepsPlaying() {
        Use(With(Pedal::Left, PedalOptions::PlayWhileHeld));
        pedal_.Press(Pedal::Middle);
        player_.playState = MediaPlayerControl::Playing;
        pedal_.Press(Pedal::Left);
        pedal_.Release(Pedal::Middle);
        QCOMPARE(player_.commands, QStringList{"Play"});
        pedal_.Release(Pedal::Left);
        QCOMPARE(player_.commands, (QStringList{"Play", "Pause"}));
    }

    void jumpsRepeatWhileHeld_data() {
        QTest::addColumn<Pedal>("pedal");
        QTest::addColumn<QStringList>("jumps");
        // Each jump starts from where the last one ended, 4 seconds apart: 50 - 4 = 46, then 42
        // and 38; to the right 54, 58 and 62.
        QTest::newRow("rewind, left")
            << Pedal::Left
            << QStringList{"SetCurrentPosition 46", "SetCurrentPosition 42",
                           "SetCurrentPosition 38"};
        QTest::newRow("fast forward, right")
            << Pedal::Right
            << QStringList{"SetCurrentPosition 54", "SetCurrentPosition 58",
                           "SetCurrentPosition 62"};
    }
    void jumpsRepeatWhileHeld() {
        QFETCH(Pedal, pedal);
        QFETCH(QStringList, jumps);
        PedalOptions options;
        options.repeatMs = PedalOptions::MinRepeatMs;
        Use(options);
        pedal_.Press(pedal);
        // The first jump comes with the press itself and does not wait for the interval.
        QCOMPARE(player_.commands, jumps.mid(0, 1));
        // Each pedal has its own repeat timer, a child of PedalActions found by its object name.
        auto* timer = actions_->findChild<QTimer*>(
            QLatin1String(pedal == Pedal::Left ? "tmrRepeatLeft" : "tmrRepeatRight"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), PedalOptions::MinRepeatMs);
        // Fires the timer's signal directly, so two repeats happen without waiting. The event loop
        // does not run in between, so the timer adds no tick of its own to the list.
        QMetaObject::invokeMethod(timer, "timeout");
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(player_.commands, jumps);
        pedal_.Release(pedal);
        QVERIFY(!timer->isActive());
    }

    void oneShotActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("nothing") << "none" << QStringList{};
        // The player is paused in init, so the toggle results in Play.
        QTest::newRow("play/pause") << "play-pause" << QStringList{"Play"};
        QTest::newRow("beginning") << "beginning" << QStringList{"SetCurrentPosition 0"};
        QTest::newRow("end") << "end" << QStringList{"SetCurrentPosition 100"};
        QTest::newRow("faster") << "faster" << QStringList{"Rate Increment"};
    }
    // Actions other than the jumps run once per press, however long the pedal is held.
    void oneShotActions() {
        QFETCH(QString, action);
        QFETCH(QStringList, commands);
        Use(With(Pedal::Middle, action));
        pedal_.Press(Pedal::Middle);
        QVERIFY(!actions_->findChild<QTimer*>("tmrRepeatMiddle")->isActive());
        pedal_.Release(Pedal::Middle);
        QCOMPARE(player_.commands, commands);
    }

    // Switching off while a pedal is held counts as its release, hence the Pause. The real release
    // that follows must not pause again, and presses are ignored until the actions are switched
    // on.
    void disablingReleasesAndIgnoresPresses() {
        pedal_.Press(Pedal::Middle);
        player_.playState = MediaPlayerControl::Playing;
        actions_->SetEnabled(false);
        QCOMPARE(player_.commands, (QStringList{"Play", "Pause"}));
        pedal_.Release(Pedal::Middle);
        pedal_.Press(Pedal::Left);
        QCOMPARE(player_.commands, (QStringList{"Play", "Pause"}));
        actions_->SetEnabled(true);
        pedal_.Press(Pedal::Right);
        QCOMPARE(player_.commands.last(), "SetCurrentPosition 54");
    }

    // Each stored value is checked by itself, and a bad one falls back to its default without
    // affecting the others: an action must be in the table with exact case, the interval and the
    // backstep must be within range, and the device must be an absolute path. Blanks around a
    // value are dropped.
    void storedOptions_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("repeatMs");
        QTest::addColumn<double>("backstep");
        QTest::addColumn<QString>("device");
        QTest::newRow("nothing stored") << QStringList{} << "rewind" << 500 << 0.0 << "";
        QTest::newRow("valid") << QStringList{"beginning", "250", "1.5", "/dev/input/event7"}
                               << "beginning" << 250 << 1.5 << "/dev/input/event7";
        QTest::newRow("garbage") << QStringList{"explode", "fast", "-1", "pedal"} << "rewind" << 500
                                 << 0.0 << "";
        QTest::newRow("out of range") << QStringList{"play-while-held", "99", "10.5", ""}
                                      << "play-while-held" << 500 << 0.0 << "";
        // Qt reads "nan" as a valid double, and it compares false with any bound, so a range check
        // written the wrong way round would let it through.
        QTest::newRow("not a number") << QStringList{"", "500000", "nan", " /tmp/pedal "}
                                      << "rewind" << 500 << 0.0 << "/tmp/pedal";
        QTest::newRow("any action of the table")
            << QStringList{" faster "} << "faster" << 500 << 0.0 << "";
        QTest::newRow("not an action of the table")
            << QStringList{"Play-Pause"} << "rewind" << 500 << 0.0 << "";
    }
    void storedOptions() {
        QFETCH(QStringList, stored);
        QFETCH(QString, left);
        QFETCH(int, repeatMs);
        QFETCH(double, backstep);
        QFETCH(QString, device);
        using namespace mod_RegistryAPI;
        // In the same order as the values of a row. A shorter row stores only its first values, so
        // the remaining keys are absent rather than empty.
        const QStringList keys{PedalOptions::LeftKey, PedalOptions::RepeatKey,
                               PedalOptions::BackstepKey, PedalOptions::DeviceKey};
        for (qsizetype i = 0; i < stored.size(); ++i)
            QVERIFY(SaveSettingValue(ApplicationName, SectionName, keys[i], stored[i]));
        const PedalOptions options = PedalOptions::Load();
        QCOMPARE(options.ActionOf(Pedal::Left), left);
        // No row stores anything for the middle pedal, so its default must hold whatever the
        // others contain.
        QCOMPARE(options.ActionOf(Pedal::Middle), "play-while-held");
        QCOMPARE(options.repeatMs, repeatMs);
        QCOMPARE(options.backstepSeconds, backstep);
        QCOMPARE(options.devicePath, device);
    }

    void savedOptionsReadBack() {
        PedalOptions options;
        // These values differ from the defaults, for example 750 against 500 ms and 2.5 against 0
        // seconds, so a Load that fell back to defaults would be noticed.
        options.actions = {"play-pause", "none", "copy-timestamp"};
        options.repeatMs = 750;
        options.backstepSeconds = 2.5;
        options.devicePath = "/run/pedal";
        QVERIFY(options.Save());
        const PedalOptions read = PedalOptions::Load();
        QCOMPARE(read.actions, options.actions);
        QCOMPARE(read.repeatMs, 750);
        QCOMPARE(read.backstepSeconds, 2.5);
        QCOMPARE(read.devicePath, "/run/pedal");
    }
};

QTEST_MAIN(TestPedalActions)
#include "test_PedalActions.moc"
