/*
 * Checks which commands the transport routines send to a player, called directly and through
 * ActionTable and the hotkeys, and also the steps of the play rate list and the percentage in the
 * title. A test sets position, duration, state or file name on FakeMediaPlayer, runs a routine and
 * compares commands, the player's record of what it was told. The whole list is compared, so a
 * command too many fails like a missing one. In the table tests handlers must be registered before
 * Run, since an action without one runs nothing and returns false.
 */
#include "ActionTable.h"
#include "FakeMediaPlayer.h"
#include "HotkeyDispatch.h"
#include "PlayRate.h"
#include "TitleProgress.h"
#include "TransportActions.h"
#include "mod_MultimediaFunctions.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace mod_MultimediaFunctions;

// Qt calls the function named like a test plus _data first, then the test once per row. QFETCH
// takes a column by its name and must use the type it was added with.
class TestTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jumps_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("amount");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("expected"); // NaN: no position is set
        // 2.5 - 4 is -1.5, before the start, so the target is held at 0.
        QTest::newRow("rewind short of the start") << "rewind" << 4 << 2.5 << 60.0 << 0.0;
        QTest::newRow("rewind exactly to the start") << "rewind" << 4 << 4.0 << 60.0 << 0.0;
        QTest::newRow("rewind in the middle") << "rewind" << 4 << 10.0 << 60.0 << 6.0;
        // A jump of 0 still sends a command, with the position the player already has.
        QTest::newRow("rewind by nothing") << "rewind" << 0 << 12.5 << 60.0 << 12.5;
        QTest::newRow("forward in the middle") << "forward" << 4 << 50.0 << 60.0 << 54.0;
        QTest::newRow("forward exactly to the end") << "forward" << 4 << 56.0 << 60.0 << 60.0;
        // 57 + 4 is 61, past the duration, so the target is held at 60.
        QTest::newRow("forward past the end") << "forward" << 4 << 57.0 << 60.0 << 60.0;
        QTest::newRow("beginning") << "beginning" << 0 << 33.0 << 60.0 << 0.0;
        QTest::newRow("end") << "end" << 0 << 33.0 << 60.0 << 60.0;
        // A duration of 0 stands for a length not known. There is no end to hold the jump at, so
        // 33 + 4 = 37 is sent as it is; in the next row going to the end has no target and sends
        // nothing.
        QTest::newRow("forward, length not known") << "forward" << 4 << 33.0 << 0.0 << 37.0;
        QTest::newRow("end, length not known") << "end" << 0 << 33.0 << 0.0 << qQNaN();
    }
    void jumps() {
        QFETCH(QString, routine);
        QFETCH(int, amount);
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(double, expected);
        FakeMediaPlayer player;
        player.position = position;
        player.duration = duration;
        // The amount counts only for rewind and forward. A routine name that matches none of the
        // first three goes to the end.
        if (routine == QStringLiteral("rewind"))
            RewindPlayback(player, amount);
        else if (routine == QStringLiteral("forward"))
            FastForwardPlayback(player, amount);
        else if (routine == QStringLiteral("beginning"))
            GoToBeginning(player);
        else
            GoToEnd(player);
        // QString::number writes no needless zeros: 6.0 is expected as "SetCurrentPosition 6",
        // 12.5 as "SetCurrentPosition 12.5". NaN is not equal even to itself, so it has to be
        // asked for with qIsNaN.
        QCOMPARE(player.commands, qIsNaN(expected)
                                      ? QStringList{}
                                      : QStringList{QStringLiteral("SetCurrentPosition ") +
                                                    QString::number(expected)});
    }

    void playPause_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("commands");
        // Without a file nothing is sent, even though the state says playing.
        QTest::newRow("no file") << "" << int(MediaPlayerControl::Playing) << QStringList{};
        QTest::newRow("playing") << "memo.wav" << int(MediaPlayerControl::Playing)
                                 << QStringList{QStringLiteral("Pause")};
        QTest::newRow("paused") << "memo.wav" << int(MediaPlayerControl::Paused)
                                << QStringList{QStringLiteral("Play")};
        QTest::newRow("stopped") << "memo.wav" << int(MediaPlayerControl::Stopped)
                                 << QStringList{QStringLiteral("Play")};
        // Playing alone leads to Pause; a state that is none of the three above is treated like
        // Paused and Stopped.
        QTest::newRow("other state") << "memo.wav" << 9 << QStringList{QStringLiteral("Play")};
    }
    void playPause() {
        QFETCH(QString, fileName);
        QFETCH(int, state);
        QFETCH(QStringList, commands);
        FakeMediaPlayer player;
        player.fileName = fileName;
        player.playState = state;
        TogglePlayPause(player);
        QCOMPARE(player.commands, commands);
    }

    void hotkeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("commands");
        // The player in hotkeys() is playing, so the toggle is expected to pause it.
        const QStringList toggle{QStringLiteral("Pause")};
        QTest::newRow("Pause") << 19 << toggle;
        QTest::newRow("F7") << 118 << toggle;
        // This key must leave the player alone.
        QTest::newRow("F8") << 119 << QStringList{};
        QTest::newRow("F9") << 120 << QStringList{QStringLiteral("SetCurrentPosition 0")};
        // Worked from position 30 of 100 in hotkeys(): 30 - 3 = 27 for the rewind, then 30 + 5 =
        // 35 for the forward jump, and the duration itself, 100, for the end.
        QTest::newRow("F10") << 121 << QStringList{QStringLiteral("SetCurrentPosition 27")};
        QTest::newRow("F11") << 122 << QStringList{QStringLiteral("SetCurrentPosition 35")};
        QTest::newRow("F12") << 123 << QStringList{QStringLiteral("SetCurrentPosition 100")};
    }
    void hotkeys() {
        QFETCH(int, key);
        QFETCH(QStringList, commands);
        FakeMediaPlayer player;
        player.fileName = QStringLiteral("memo.wav");
        player.playState = MediaPlayerControl::Playing;
        player.position = 30;
        player.duration = 100;
        ActionTable actions(player);
        // The amounts are handed over as functions, rewind first and fast-forward second; swapping
        // them would give 25 and 33 in the rows above.
        TransportActions::Register(
            actions, {player, [] { return 3; }, [] { return 5; }, [](const QString&) {}, {}, {}, {}});
        // What Run returns is not checked here: a key that does nothing to the player is judged by
        // the empty list of commands.
        actions.Run(HotkeyDispatch::ActionFor(key));
        QCOMPARE(player.commands, commands);
    }

    // Going to the end of a stream of unknown length tells the typist why nothing happens.
    void endOfUnknownLength_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("notices");
        QTest::newRow("live stream") << "https://radio.example/live" << 1;
        QTest::newRow("no file") << "" << 0;
    }
    void endOfUnknownLength() {
        QFETCH(QString, fileName);
        QFETCH(int, notices);
        FakeMediaPlayer player;
        player.fileName = fileName;
        player.position = 30;
        QStringList told;
        ActionTable actions(player);
        // The last member receives the notices; the other tests leave it empty.
        TransportActions::Register(actions, {player,
                                             [] { return 3; },
                                             [] { return 5; },
                                             [](const QString&) {},
                                             {},
                                             {},
                                             [&told](const QString& text) { told << text; }});
        // The action counts as run in both rows, although no position is set. The number of
        // notices is what tells a loaded stream from no file at all.
        QVERIFY(actions.Run(ActionTable::End));
        QCOMPARE(player.commands, QStringList{});
        QCOMPARE(told.size(), notices);
    }

    // Run calls the handler the row's owner registered and returns what it did; an id without a
    // row, or whose owner registered nothing, runs nothing and is false. A later registration
    // takes the place of the first.
    void runReturnsWhatTheHandlerDid() {
        FakeMediaPlayer player;
        ActionTable actions(player);
        QStringList ran;
        // This handler runs and returns false, which Run passes on. Only the entry in ran tells
        // that from an action that did not run.
        actions.Handle(ActionTable::ShowList, [&ran] {
            ran << ActionTable::ShowList;
            return false;
        });
        actions.Handle(ActionTable::LoopLast, [&ran] {
            ran << QStringLiteral("first");
            return false;
        });
        // Registered for the same id as the handler above, so "first" must not turn up in ran.
        actions.Handle(ActionTable::LoopLast, [&ran] {
            ran << ActionTable::LoopLast;
            return true;
        });
        QVERIFY(!actions.Run(ActionTable::ShowList));
        QVERIFY(actions.Run(ActionTable::LoopLast));
        // No handler was registered for this one in this test, so it is refused like the unknown
        // and the empty id below.
        QVERIFY(!actions.Run(ActionTable::MarkDone));
        QVERIFY(!actions.Run(QStringLiteral("no-such-action")));
        QVERIFY(!actions.Run(QString()));
        QCOMPARE(ran, (QStringList{ActionTable::ShowList, ActionTable::LoopLast}));
        // That a handler ran and returned true does not make its action count as on.
        QVERIFY(!actions.IsOn(ActionTable::LoopLast));
    }

    // The transport's rows all run through the player's routines: registered by the transport,
    // none of them refused, and none left to another capability.
    void transportRegistersItsRows() {
        FakeMediaPlayer player;
        ActionTable actions(player);
        // The last three members are empty here, and the transport's actions must still return
        // true without them.
        TransportActions::Register(actions, {player, [] { return 3; }, [] { return 5; },
                                             [](const QString&) {}, {}, {}, {}});
        const QStringList transport{"play-pause", "play", "pause", "beginning", "rewind",
                                    "fast-forward", "end", "copy-timestamp", "goto-timestamp",
                                    "faster", "slower"};
        // Checks both ways: a listed id must return true and any other id of the table false. A
        // new transport action therefore has to be added to the list above too. The message names
        // the id that failed.
        for (const QString& id : ActionTable::Ids())
            QVERIFY2(actions.Run(id) == transport.contains(id), qPrintable(id));
    }

    void stepPlayRate_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("sent");
        // One step up from 1.20 lands on 2.00, so the list has no rate between them.
        QTest::newRow("up from 1.20") << "1.20"
                                      << "Increment"
                                      << "2.00" << true;
        // There is no further rate in this direction: the selection stays and no change is
        // signalled. The same holds at 0.60 going down.
        QTest::newRow("up at 2.00") << "2.00"
                                    << "Increment"
                                    << "2.00" << false;
        QTest::newRow("down from 1.00") << "1.00"
                                        << "Decrement"
                                        << "0.95" << true;
        QTest::newRow("down at 0.60") << "0.60"
                                      << "Decrement"
                                      << "0.60" << false;
        // A direction that is neither word steps down like "Decrement", here from 1.05 to 1.00.
        QTest::newRow("other text goes down") << "1.05"
                                              << "sideways"
                                              << "1.00" << true;
    }
    void stepPlayRate() {
        QFETCH(QString, start);
        QFETCH(QString, direction);
        QFETCH(QString, selected);
        QFETCH(bool, sent);
        QComboBox list;
        list.addItems(PlayRate::Items);
        list.setCurrentText(start);
        // Made after the starting rate is chosen, so that only the change made by the step is
        // counted.
        QSignalSpy changes(&list, &QComboBox::currentIndexChanged);
        PlayRate::StepPlayRate(list, direction);
        QCOMPARE(list.currentText(), selected);
        QCOMPARE(changes.count(), sent ? 1 : 0);
    }

    void rateTextsAreDecimalNumbers() {
        // German writes decimals with a comma, so a conversion that followed the default locale
        // would misread "0.65". The default is shared by the whole process, so it is set to C
        // again for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(PlayRate::RateOf(QStringLiteral("0.65")), 0.65);
        QCOMPARE(PlayRate::RateOf(QStringLiteral("2.00")), 2.0);
        QLocale::setDefault(QLocale::c());
    }

    void progress_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("caption");
        QTest::newRow("start of ten minutes") << 0.0 << 600.0 << "Auralis 2000 - 0%";
        QTest::newRow("half way") << 300.0 << 600.0 << "Auralis 2000 - 50%";
        // 1 / 600 is 0.17%, which rounds down to 0.
        QTest::newRow("one second of ten minutes") << 1.0 << 600.0 << "Auralis 2000 - 0%";
        // 59.6 s is 0.993 minutes, or 0.99 to two decimals, hence 99%. In the next row 59.8 s is
        // 0.997 minutes, which becomes 1.00 and so 100%.
        QTest::newRow("0.99 of 1.00 minutes") << 59.6 << 60.0 << "Auralis 2000 - 99%";
        QTest::newRow("rounds to the whole minute") << 59.8 << 60.0 << "Auralis 2000 - 100%";
        // 3 / 600 is exactly 0.5%, and the half goes up.
        QTest::newRow("half a percent rounds up") << 3.0 << 600.0 << "Auralis 2000 - 1%";
        QTest::newRow("1000 minutes") << 30000.0 << 60000.0 << "Auralis 2000 - 50%";
        // 89940 / 90000 is 99.93%, so 100% is already shown a minute before the end.
        QTest::newRow("1500 minutes, near the end") << 89940.0 << 90000.0 << "Auralis 2000 - 100%";
        QTest::newRow("1500 minutes, a third") << 30000.0 << 90000.0 << "Auralis 2000 - 33%";
        QTest::newRow("no file") << 0.0 << 0.0 << "";
        // 0.2 s is 0.003 minutes, or 0.00 to two decimals, and like no file it gets no caption.
        QTest::newRow("under 0.3 s") << 0.1 << 0.2 << "";
    }
    void progress() {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(QString, caption);
        // Caption gives an empty optional when there is nothing to show; value_or turns it into
        // the empty text that the rows expect.
        QCOMPARE(TitleProgress::Caption(position, duration).value_or(QString()), caption);
    }
};

// The combo box in stepPlayRate needs the QApplication that this macro makes in a widgets program.
QTEST_MAIN(TestTransport)
#include "test_Transport.moc"
