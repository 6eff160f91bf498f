// The main window with the real player on a generated one-hour WAVE file, under X11: how long an
// F10 typed through xdotool takes to reach the player's report of the new position, and how
// much CPU playback at rate 0.60 costs. Started by bench/keys, which provides the X server and a
// settings store whose audio output is "null".
// Usage: auralis-bench-keys [seconds of playback to measure]

#include "AuralisProgram.h"
#include "BenchSupport.h"
#include "MediaPlayer.h"
#include "WaveformView.h"
#include "WinHook.h"
#include "support/PcmSignal.h"
#include "support/PcmWave.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int SampleRate = 8000;
// An even count, so the median printed later is the mean of the 25th and 26th of the sorted times.
constexpr int Presses = 50;

// 16-bit mono PCM at 8000 Hz: noise shaped into syllables of about a fifth of a second, with
// pauses, roughly the level and rhythm of dictation.
bool WriteWave(const QString& name, int seconds) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The header states the data's length before any sample exists: 3600 s give 3600 * 8000 * 2 =
    // 57,600,000 bytes, and the loop below has to write exactly that many.
    const QByteArray header = PcmWave::Header(static_cast<quint32>(seconds) * SampleRate * 2);
    if (file.write(header) != header.size())
        return false;

    // A fixed seed gives the same sound on every run, so that figures can be compared.
    QRandomGenerator random(2000);
    // One second at a time, so that memory holds 8,000 samples and not the hour's 28.8 million.
    for (int second = 0; second < seconds; ++second) {
        std::vector<double> block(SampleRate);
        PcmSignal::AddNoise(block, 8000.0 / 32767, random);
        for (int i = 0; i < SampleRate; ++i) {
            // Counted from the start of the file, because 2.5 cycles do not fit a whole second:
            // second 1 begins in the middle of a cycle, and restarting at 0 would break the rhythm
            // there.
            const double t = second + static_cast<double>(i) / SampleRate;
            // A cycle lasts 0.4 s; its negative half is cut to 0, which leaves 0.2 s of sound and
            // then 0.2 s of silence.
            const double syllable = std::max(0.0, std::sin(2 * M_PI * 2.5 * t));
            // Seconds 6, 13, 20 and so on drop to 5 % of the level: the pause between phrases.
            const double phrase = (second % 7 == 6) ? 0.05 : 1.0;
            block[static_cast<size_t>(i)] *= syllable * phrase;
        }
        const QByteArray samples = PcmWave::Signed16({block});
        if (file.write(samples) != samples.size())
            return false;
    }
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "auralis-bench-keys: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return Fail("needs an X11 display (start it through bench/keys)");
    // Text that is not a number converts to 0 and is raised to 1 s, which also keeps the divisions
    // by wall time sound.
    const int measureSeconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;

    QTemporaryDir folder;
    const QString wave = folder.filePath(QStringLiteral("hour.wav"));
    if (!folder.isValid() || !WriteWave(wave, 3600))
        return Fail("cannot write the WAVE file");

    auto* player = new MediaPlayer;
    AuralisProgram program(player, wave);
    frmMain& window = program.Window();
    window.show();
    QSignalSpy errors(player, &MediaPlayerControl::Error);
    QSignalSpy durations(player, &MediaPlayerControl::DurationChanged);
    // The duration is tested before each wait, so a file that loaded before the spies existed is
    // not waited for. An error or 20 s without a change ends the loop, and the test after it
    // decides.
    while (player->Duration() < 3599 && errors.isEmpty())
        if (!durations.wait(20000))
            break;
    if (player->Duration() < 3599)
        return Fail(qPrintable(QStringLiteral("the file did not load: ") + player->StatusText()));

    QSignalSpy positions(player, &MediaPlayerControl::PositionChanged);
    // The middle of the hour leaves 30 minutes on either side for the jumps and the playback.
    player->SetCurrentPosition(1800);
    if (!positions.wait(20000))
        return Fail("the first seek did not complete");
    player->Play();

    QElapsedTimer clock;
    clock.start();
    // Zero means that the hook has not reported the current press.
    qint64 reportedAt = 0;
    qint64 positionAt = 0;
    QObject::connect(&program.Hook(), &WinHook::KeyDown,
                     [&](qint32&, bool&) { reportedAt = clock.nsecsElapsed(); });
    QObject::connect(player, &MediaPlayerControl::PositionChanged,
                     [&] { positionAt = clock.nsecsElapsed(); });
    std::vector<double> fromPress;
    std::vector<double> fromReport;
    for (int press = 0; press < Presses; ++press) {
        positions.clear();
        // Cleared for each press, or the time of an earlier one would pass the test below.
        reportedAt = 0;
        QProcess xdotool;
        const qint64 pressedAt = clock.nsecsElapsed();
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F10")});
        // The wait runs the event loop, through which the key reaches the window while this
        // function stands here.
        if (!positions.wait(5000) || reportedAt == 0)
            return Fail("an F10 press did not reach the player");
        fromPress.push_back(static_cast<double>(positionAt - pressedAt) / 1e6);
        fromReport.push_back(static_cast<double>(positionAt - reportedAt) / 1e6);
        // Destroying a QProcess that still runs would kill it, so xdotool is left to finish first.
        xdotool.waitForFinished();
    }
    std::printf("F10 to the player's new position, median of %d presses: %.1f ms "
                "(min %.1f, max %.1f; goal < 30 ms)\n"
                "  (from starting xdotool, so its start-up counts; from the hook's report: "
                "%.1f ms)\n",
                Presses, BenchSupport::Median(fromPress), *std::min_element(fromPress.begin(), fromPress.end()),
                *std::max_element(fromPress.begin(), fromPress.end()), BenchSupport::Median(fromReport));

    // Set through the window's own control, as a user would; the check below confirms that the
    // player took the rate.
    window.findChild<QComboBox*>(QStringLiteral("cmbPlayRate"))
        ->setCurrentText(QStringLiteral("0.60"));
    QTest::qWait(2000);
    if (player->PlayState() != MediaPlayerControl::Playing || std::abs(player->Rate() - 0.6) > 1e-6)
        return Fail("playback at 0.60 did not start");
    // Measured with the waveform shown, as a typist has it by default.
    const auto* waveform = window.findChild<WaveformView*>();
    // Up to 30 s are allowed, and work done by then stays out of the CPU figure. A waveform that
    // never appears is only printed, and the measurement goes on.
    const bool shown =
        QTest::qWaitFor([waveform] { return waveform->Message().isEmpty(); }, 30000);
    std::printf("Waveform shown: %s\n", shown ? "yes" : qPrintable(waveform->Message()));
    const double cpuBefore = BenchSupport::CpuSeconds();
    const double positionBefore = player->CurrentPosition();
    QElapsedTimer wall;
    wall.start();
    // Events are still handled during this wait, so the window's own work during playback is
    // counted too.
    QTest::qWait(measureSeconds * 1000);
    const double wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double cpu = BenchSupport::CpuSeconds() - cpuBefore;
    // With 0.4 s of CPU over 20 s of wall time this prints 1.20 s per minute and 2.00 %. The
    // minute is wall time; media that moved 12 s meanwhile gives 0.60 s per second, which shows
    // that playback kept its rate.
    std::printf("CPU at rate 0.60, null audio output: %.2f s per minute of playback = %.2f%% of "
                "one core (goal < 5%%), over %.0f s; media advanced %.2f s per second\n",
                cpu / wallSeconds * 60, cpu / wallSeconds * 100, wallSeconds,
                (player->CurrentPosition() - positionBefore) / wallSeconds);
    return 0;
}
