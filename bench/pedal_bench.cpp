// The foot pedal named by "Foot Pedal Device" as a FIFO, with the real player on a one-hour
// WAVE file: how long a press written into the FIFO takes to reach the player's new play state,
// and how much CPU holding the pedal costs. Started by bench/pedal, which provides a settings
// store whose audio output is "null".
// Usage: auralis-bench-pedal [seconds to hold the pedal, default 10]

#include "ActionTable.h"
#include "TransportActions.h"
#include "BenchSupport.h"
#include "EvdevRecords.h"
#include "MediaPlayer.h"
#include "PedalOptions.h"
#include "PedalSupport.h"
#include "support/PcmWave.h"
#include "mod_RegistryAPI.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Presses = 100;
// Bounds each wait separately (the file's load, the FIFO's opening, each change of play state),
// not the whole run.
constexpr int WaitMs = 20000;

// One hour of 16-bit mono silence at 8000 Hz, written in one-second blocks.
bool WriteSilence(const QString& name, quint32 seconds) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The size is worked out in quint32: 3600 s give 57,600,000 bytes, and it would wrap above
    // 268,435 s.
    const QByteArray header = PcmWave::Header(seconds * 8000 * 2);
    if (file.write(header) != header.size())
        return false;
    const QByteArray block(16000, '\0');
    for (quint32 second = 0; second < seconds; ++second)
        if (file.write(block) != block.size())
            return false;
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "auralis-bench-pedal: %s\n", what);
    return 1;
}

// A failed write (-1) and a short one both count as failure. With the non-blocking descriptor main
// passes, a full FIFO fails at once instead of stalling the event loop.
bool Write(int fd, const QByteArray& bytes) {
    return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

// CPU seconds per wall second over the given time, playing.
double CpuWhile(int seconds) {
    // qWait keeps the event loop turning, so the player and the pedal go on working while they are
    // measured. The divisor is the measured wall time, since the wait can overrun: 2.5 CPU seconds
    // over 10 s give 0.25.
    const double before = BenchSupport::CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    return (BenchSupport::CpuSeconds() - before) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Text that is not a number converts to 0 and so becomes 1 second, which also keeps negative
    // values out.
    const int holdSeconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    QTemporaryDir folder;
    const QString wave = folder.filePath(QStringLiteral("hour.wav"));
    const QString fifo = folder.filePath(QStringLiteral("pedal"));
    if (!folder.isValid() || !WriteSilence(wave, 3600))
        return Fail("cannot write the WAVE file");
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return Fail("cannot make the FIFO");
    using namespace mod_RegistryAPI;
    if (!SaveSettingValue(ApplicationName, SectionName, PedalOptions::DeviceKey, fifo))
        return Fail("cannot store the pedal's path");

    QWidget window;
    auto* player = new MediaPlayer(&window);
    player->SetFileName(wave);
    // Waiting for nearly the full 3600 s, not just for a non-zero duration, shows that the whole
    // file was recognised.
    if (!QTest::qWaitFor([player] { return player->Duration() > 3599; }, WaitMs))
        return Fail(qPrintable(QStringLiteral("the file did not load: ") + player->StatusText()));
    ActionTable table(*player);
    TransportActions::Register(table, {*player, [] { return 4; }, [] { return 4; },
                                       [](const QString&) {}, {}, {}, {}});
    // Declared after window, so support and table are destroyed before the window and the player
    // that table refers to.
    PedalSupport support(table, &window);
    support.Start();
    window.show();
    int writer = -1;
    // A non-blocking open for writing fails while no reader has the FIFO open, so success means
    // the other end is there. Events run between the tries, which lets the pedal support open it
    // meanwhile.
    if (!QTest::qWaitFor(
            [&] {
                writer =
                    ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return writer >= 0;
            },
            WaitMs))
        return Fail("the pedal's FIFO was not opened");

    QElapsedTimer clock;
    clock.start();
    qint64 changedAt = 0;
    // The time is taken inside the signal, because qWaitFor below only looks at the state at
    // intervals and would add its own delay to a figure of a few milliseconds.
    QObject::connect(player, &MediaPlayerControl::PlayStateChanged,
                     [&] { changedAt = clock.nsecsElapsed(); });
    QSignalSpy states(player, &MediaPlayerControl::PlayStateChanged);
    std::vector<double> pressToPlay;
    std::vector<double> releaseToPause;
    for (int press = 0; press < Presses; ++press) {
        // Press comes before release, so each round leaves the player paused and the next press
        // has a real change to cause.
        for (const bool down : {true, false}) {
            states.clear();
            const qint64 writtenAt = clock.nsecsElapsed();
            if (!Write(writer, EvdevRecords::VecButton(2, down)))
                return Fail("cannot write into the FIFO");
            const int wanted = down ? MediaPlayerControl::Playing : MediaPlayerControl::Paused;
            // changedAt and writtenAt come from the same clock: written at 5,000,000 ns and
            // changed at 6,200,000 ns is recorded as 1.20 ms.
            if (!QTest::qWaitFor([&] { return player->PlayState() == wanted; }, WaitMs))
                return Fail("a press did not reach the player");
            (down ? pressToPlay : releaseToPause)
                .push_back(static_cast<double>(changedAt - writtenAt) / 1e6);
        }
    }
    std::printf("press written into the FIFO to the player's new state, median of %d: %.2f ms "
                "(min %.2f, max %.2f; goal < 2 ms); release to paused: %.2f ms\n",
                Presses, BenchSupport::Median(pressToPlay),
                *std::min_element(pressToPlay.begin(), pressToPlay.end()),
                *std::max_element(pressToPlay.begin(), pressToPlay.end()), BenchSupport::Median(releaseToPause));

    // The baseline plays through the action table with the pedal up; the pause after it lets the
    // pedal's press start playback again for the second measurement.
    table.Run(ActionTable::Play);
    const double played = CpuWhile(holdSeconds);
    table.Run(ActionTable::Pause);
    // No release follows, so the pedal stays down for the whole of the next measurement.
    if (!Write(writer, EvdevRecords::VecButton(2, true)))
        return Fail("cannot write into the FIFO");
    const double held = CpuWhile(holdSeconds);
    // A baseline of zero prints a ratio of 0.00 instead of dividing by it; 0.30 held against 0.25
    // played gives 1.20.
    std::printf("CPU playing, over %d s each: %.2f%% of one core with the play pedal held, "
                "%.2f%% started without the pedal; ratio %.2f (goal: no measurable rise)\n",
                holdSeconds, held * 100, played * 100, played > 0 ? held / played : 0.0);
    ::close(writer);
    // The goals are only printed: a figure that misses them still exits with 0.
    return 0;
}
