#include "FakeMediaPlayer.h"
#include "LoopControl.h"
#include "MediaPlayer.h"
#include "SoundFixtures.h"
#include "support/PcmWave.h"
#include "support/StoredSettings.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

// The loops on a player that plays nothing: each tick moves its position as playback would and
// runs the check the watch runs while playing.
namespace {

constexpr double Tick = 0.02;

struct Playback {
    FakeMediaPlayer& player;
    double lowest = 1e9;
    double highest = -1;
    int jumpsBack = 0;

    // Plays for the seconds, ticking; counts the loop's jumps back.
    void Run(LoopControl& loop, double seconds) {
        for (int i = 0; i < int(seconds / Tick); ++i) {
            player.position += Tick;
            const double before = player.position;
            loop.Check();
            jumpsBack += player.position < before ? 1 : 0;
            lowest = std::min(lowest, player.position);
            highest = std::max(highest, player.position);
        }
    }
};

void Loaded(FakeMediaPlayer& player, double position) {
    player.duration = 60;
    player.position = position;
    player.playState = MediaPlayerControl::Playing;
}

} // namespace

class TestLoops : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spans_data();
    void spans();
    void loopLastPressedAgainGoesOnFromItsEnd();
    void markPresses();
    void jumpOutsideEndsLoop_data();
    void jumpOutsideEndsLoop();
    void endOfFileStartsLoopAgain();
    void anotherFileEndsLoop();
    void watchRunsOnlyWhilePlayingALoop();
    void realPlayerLoopsLastSeconds();
};

void TestLoops::spans_data() {
    QTest::addColumn<QString>("presses");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // Each press: "L" loop-last (N = 5), "A" / "B" the marks, a number moves the position there.
    QTest::newRow("loop-last at 6 s") << "6 L" << 1.0 << 6.0;
    QTest::newRow("loop-last at 2 s starts at 0") << "2 L" << 0.0 << 2.0;
    QTest::newRow("A at 2, B at 4") << "2 A 4 B" << 2.0 << 4.0;
    QTest::newRow("B before A: marks put in order") << "7 A 3 B" << 3.0 << 7.0;
    QTest::newRow("A marked again moves it") << "9 A 2 A 4 B" << 2.0 << 4.0;
    QTest::newRow("loop-last replaces A-B") << "2 A 4 B 10 L" << 5.0 << 10.0;
}

// Several rounds of playback stay within the span, going back at its end each round.
void TestLoops::spans() {
    QFETCH(QString, presses);
    QFETCH(double, start);
    QFETCH(double, end);
    FakeMediaPlayer player;
    Loaded(player, 0);
    LoopControl loop(player);
    for (const QString& press : presses.split(QLatin1Char(' '))) {
        if (press == QLatin1String("L"))
            QVERIFY(loop.LoopLast(5));
        else if (press == QLatin1String("A"))
            loop.MarkA();
        else if (press == QLatin1String("B"))
            QVERIFY(loop.MarkB());
        else
            player.position = press.toDouble();
    }
    QVERIFY(loop.ShadedSpan());
    QCOMPARE(loop.ShadedSpan()->start, start);
    QCOMPARE(loop.ShadedSpan()->end, end);
    QCOMPARE(player.position, start);
    Playback playback{player};
    playback.Run(loop, 3.5 * (end - start));
    QCOMPARE(playback.jumpsBack, 3);
    QVERIFY(playback.lowest >= start);
    QVERIFY2(playback.highest <= end + Tick, qPrintable(QString::number(playback.highest)));
}

void TestLoops::loopLastPressedAgainGoesOnFromItsEnd() {
    FakeMediaPlayer player;
    Loaded(player, 6);
    LoopControl loop(player);
    QVERIFY(loop.LoopLast(5));
    Playback{player}.Run(loop, 7);
    QVERIFY(player.position < 6);
    QVERIFY(loop.LoopLast(5));
    QCOMPARE(loop.CurrentMode(), LoopControl::Mode::Off);
    QCOMPARE(player.position, 6.0);
    QVERIFY(!loop.ShadedSpan());
}

// B without A is refused, and so is a B on A; a third press of either mark clears the loop.
void TestLoops::markPresses() {
    FakeMediaPlayer player;
    Loaded(player, 3);
    LoopControl loop(player);
    QSignalSpy changes(&loop, &LoopControl::Changed);
    QVERIFY(!loop.MarkB());
    QCOMPARE(loop.CurrentMode(), LoopControl::Mode::Off);
    loop.MarkA();
    QCOMPARE(loop.MarkedA(), 3.0);
    QVERIFY(!loop.ShadedSpan());
    player.position = 3.05;
    QVERIFY(!loop.MarkB());
    player.position = 5;
    QVERIFY(loop.MarkB());
    QCOMPARE(loop.CurrentMode(), LoopControl::Mode::AToB);
    loop.MarkA();
    QCOMPARE(loop.CurrentMode(), LoopControl::Mode::Off);
    QCOMPARE(player.position, 3.0);
    player.position = 4;
    loop.MarkA();
    player.position = 6;
    QVERIFY(loop.MarkB());
    QVERIFY(loop.MarkB());
    QCOMPARE(loop.CurrentMode(), LoopControl::Mode::Off);
    QCOMPARE(changes.count(), 6);
}

void TestLoops::jumpOutsideEndsLoop_data() {
    QTest::addColumn<double>("landing");
    QTest::addColumn<bool>("loops");
    QTest::newRow("rewind within the loop") << 3.0 << true;
    QTest::newRow("the loop's own start") << 1.0 << true;
    QTest::newRow("before the loop") << 0.5 << false;
    QTest::newRow("past the loop") << 8.0 << false;
}

void TestLoops::jumpOutsideEndsLoop() {
    QFETCH(double, landing);
    QFETCH(bool, loops);
    FakeMediaPlayer player;
    Loaded(player, 6);
    LoopControl loop(player);
    QVERIFY(loop.LoopLast(5));
    player.position = landing;
    Q_EMIT player.PositionChanged(4, landing);
    QCOMPARE(loop.ShadedSpan().has_value(), loops);
}

// A loop that reaches the file's end (the player then stops) plays again from its start.
void TestLoops::endOfFileStartsLoopAgain() {
    FakeMediaPlayer player;
    Loaded(player, 60);
    LoopControl loop(player);
    QVERIFY(loop.LoopLast(5));
    player.commands.clear();
    Q_EMIT player.EndOfStream(0);
    QCOMPARE(player.commands, QStringList({"SetCurrentPosition 55", "Play"}));
}

void TestLoops::anotherFileEndsLoop() {
    FakeMediaPlayer player;
    Loaded(player, 6);
    LoopControl loop(player);
    loop.MarkA();
    Q_EMIT player.OpenStateChanged(2, 1);
    QCOMPARE(loop.CurrentMode(), LoopControl::Mode::Off);
    QVERIFY(!loop.MarkedA());
}

void TestLoops::watchRunsOnlyWhilePlayingALoop() {
    FakeMediaPlayer player;
    Loaded(player, 6);
    player.playState = MediaPlayerControl::Paused;
    LoopControl loop(player);
    auto* watch = loop.findChild<PositionWatch*>();
    QVERIFY(watch);
    QVERIFY(loop.LoopLast(5));
    QVERIFY(!watch->IsRunning());
    player.playState = MediaPlayerControl::Playing;
    Q_EMIT player.PlayStateChanged(MediaPlayerControl::Playing);
    QVERIFY(watch->IsRunning());
    loop.LoopOff();
    QVERIFY(!watch->IsRunning());
}

// The real player, sped up fourfold so that rounds pass quickly: its own reports of the loop's
// seeks do not end the loop, and the position stays within 1-6 s round after round.
void TestLoops::realPlayerLoopsLastSeconds() {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const StoredSettings::OwnFile settings(dir.filePath("Corvane Software.conf"));
    using namespace SoundFixtures;
    const QString file = dir.filePath("speech.wav");
    QVERIFY(PcmWave::Write(
        file,
        PcmWave::Wave16(
            {Render({{300, 0.5, 0.5, 2.0}, {300, 0.5, 3.0, 5.5}, {300, 0.5, 7.0, 9.0}}, 10, 8000)},
            8000)));
    MediaPlayer player(nullptr, {{"ao", "null"}});
    constexpr int WaitMs = 60000;
    constexpr double Rate = 4;
    player.SetRate(Rate);
    player.SetFileName(file);
    QTRY_VERIFY_WITH_TIMEOUT(player.Duration() > 0, WaitMs);
    player.SetCurrentPosition(6);
    QTRY_COMPARE_WITH_TIMEOUT(player.CurrentPosition(), 6.0, WaitMs);
    LoopControl loop(player);
    QVERIFY(loop.LoopLast(5));
    QSignalSpy positions(&player, &MediaPlayerControl::PositionChanged);
    double lowest = 1e9;
    double highest = -1;
    QTimer sample;
    connect(&sample, &QTimer::timeout, [&] {
        lowest = std::min(lowest, player.CurrentPosition());
        highest = std::max(highest, player.CurrentPosition());
    });
    sample.start(5);
    player.Play();
    // The first report is the loop's own start; three more are three rounds.
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() >= 4, WaitMs);
    QVERIFY(loop.ShadedSpan());
    for (const QList<QVariant>& report : std::as_const(positions))
        QCOMPARE(report.at(1).toDouble(), 1.0);
    QVERIFY2(lowest >= 1.0, qPrintable(QString::number(lowest)));
    // A check every PositionWatch::IntervalMs at four times the speed: a timer late by a quarter
    // second on a loaded machine (the sanitizers, a parallel test run) is a whole second of sound
    // here, so the bound is the next sound at 7 s, never reached.
    QVERIFY2(highest < 7.0, qPrintable(QString::number(highest)));
}

QTEST_MAIN(TestLoops)
#include "test_Loops.moc"
