// How long a key takes to move playback while the typist's state is kept, with the state folder
// on a fast disk and on a slow one (every open, read and write of the state file made to take
// DELAY ms more, as on a loaded NFS home or a failing disk), against keeping it as the program
// once did: written at every jump on the user-interface thread. Each key is posted to the event
// loop and timed until its action has run, so work queued ahead of it counts too. The keys are
// a typist's: pause (which writes), rewind, fast forward twice, play, and the 30 s timer.
// Usage: auralis-bench-state [DELAY ms, default 250] [rounds, default 40]

#include "ActionTable.h"
#include "BackstepOnPause.h"
#include "BenchSupport.h"
#include "FakeMediaPlayer.h"
#include "SessionTracker.h"
#include "StateFile.h"
#include "StateStore.h"
#include "TranscriptionOptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Reports seeks and play states as the real player does.
class BenchPlayer : public FakeMediaPlayer {
public:
    void SetCurrentPosition(double seconds) override {
        const double before = position;
        position = std::max(0.0, std::min(seconds, duration));
        Q_EMIT PositionChanged(before, position);
    }
    void Play() override { Switch(Playing); }
    void Pause() override { Switch(Paused); }

private:
    void Switch(int state) {
        playState = state;
        Q_EMIT PlayStateChanged(state);
    }
};

// The state file with every call made slower.
class SlowStorage : public StateStorage {
public:
    SlowStorage(const QString& folder, int delayMs) : file_(folder), delayMs_(delayMs) {}
    Result Read() override {
        QThread::msleep(static_cast<unsigned long>(delayMs_));
        return file_.Read();
    }
    Result Update(const StateChanges& changes) override {
        QThread::msleep(static_cast<unsigned long>(delayMs_));
        return file_.Update(changes);
    }

private:
    StateFile file_;
    int delayMs_;
};

struct Figures {
    double medianMs = 0;
    double maxMs = 0;
};

// Runs the typist's keys; writeOnJump keeps the state as before: a whole update of the state file
// at every jump and pause, on this thread.
Figures Run(int delayMs, int rounds, bool writeOnJump) {
    QTemporaryDir dir;
    const QString memo = dir.filePath(QStringLiteral("memo.wav"));
    QFile(memo).open(QIODevice::WriteOnly);
    BenchPlayer player;
    player.fileName = memo;
    player.duration = 3600;
    ActionTable actions(player);
    TranscriptionOptions options;
    options.backstepSeconds = 2;
    const QString folder = dir.filePath(QStringLiteral("state"));
    auto store = std::make_unique<StateStore>(std::make_unique<SlowStorage>(folder, delayMs));
    BackstepOnPause backstep(player, actions, [&options] { return options.backstepSeconds; });
    SessionTracker tracker(player, *store, [&options] { return options; });
    QObject::connect(&backstep, &BackstepOnPause::SteppedBack, &tracker,
                     &SessionTracker::SteppedBack);
    SlowStorage direct(folder, delayMs);
    if (writeOnJump)
        QObject::connect(&player, &MediaPlayerControl::PositionChanged, &player,
                         [&](double, double position) {
                             StateChanges change;
                             change.KeepPosition(*FileKey::Of(memo), position);
                             direct.Update(change);
                         });
    tracker.NameOpened(memo);
    Q_EMIT player.DurationChanged(0, player.duration);
    auto* keepTimer = tracker.findChild<QTimer*>(QStringLiteral("tmrKeepPosition"));

    std::vector<double> latencies;
    const auto press = [&](const std::function<void()>& key) {
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                key();
                latencies.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                loop.quit();
            },
            Qt::QueuedConnection);
        loop.exec();
    };
    const auto run = [&](const QString& id) { return [&actions, id] { actions.Run(id); }; };
    player.Play();
    for (int round = 0; round < rounds; ++round) {
        press(run(ActionTable::PlayPause));
        press(run(ActionTable::Rewind));
        press(run(ActionTable::FastForward));
        press(run(ActionTable::FastForward));
        press(run(ActionTable::PlayPause));
        player.position += 7;
        press([keepTimer] { QMetaObject::invokeMethod(keepTimer, "timeout"); });
    }
    Figures figures{BenchSupport::Median(latencies),
                    *std::max_element(latencies.begin(), latencies.end())};
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int delayMs = arguments.size() > 1 ? arguments[1].toInt() : 250;
    const int rounds = arguments.size() > 2 ? arguments[2].toInt() : 40;
    if (delayMs < 0 || rounds < 1) {
        std::fprintf(stderr, "usage: auralis-bench-state [DELAY ms] [rounds]\n");
        return 2;
    }
    const Figures fast = Run(0, rounds, false);
    const Figures slow = Run(delayMs, rounds, false);
    std::printf("key to new position, %d keys each (median / slowest, ms)\n", rounds * 6);
    std::printf("  state folder on a fast disk:          %8.3f / %8.3f\n", fast.medianMs,
                fast.maxMs);
    std::printf("  state folder %4d ms slower per call:  %8.3f / %8.3f\n", delayMs, slow.medianMs,
                slow.maxMs);
    std::printf("  ratio slow / fast:                    %8.2f / %8.2f\n",
                slow.medianMs / fast.medianMs, slow.maxMs / fast.maxMs);
    const Figures before = Run(delayMs, std::min(rounds, 5), true);
    std::printf("  written at every jump, as before:     %8.3f / %8.3f\n", before.medianMs,
                before.maxMs);
    return 0;
}
