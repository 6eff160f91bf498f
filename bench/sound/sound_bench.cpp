// auralis-bench-sound: what the Sound capability costs, on files it writes into a temporary
// folder. Run by hand, offscreen, from a build without sanitizers:
//   QT_QPA_PLATFORM=offscreen build/bench/sound/auralis-bench-sound
// 1. CPU while playing a 44.1 kHz stereo file at rate 0.60 into the timed null output, with no
//    clarity filter and with every one on (goal: under 5 % of one core in total).
// 2. A switch: the engine's time to rebuild the chain while playing (libmpv's own synchronous
//    call), the audio it holds ahead of the ear (which a switch cannot reach), per switch the
//    sound skipped or held up in timed playback, and, played into a WAVE file while the switches
//    change as fast as the event loop turns, the longest silence in the output and the sound lost
//    or added (goal: changed sound within 100 ms, no gap over 20 ms).
// 3. Phrase detection on one hour of peaks read from a cached .dat file (goal: under 50 ms).

#include "BenchSupport.h"
#include "Clarity.h"
#include "MediaPlayer.h"
#include "Phrases.h"
#include "SoundFixtures.h"
#include "WaveformPeaks.h"
#include "mod_RegistryAPI.h"
#include "support/PcmWave.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <clocale>
#include <cstdio>
#include <mpv/client.h>

using namespace SoundFixtures;

namespace {

constexpr int WaitMs = 60000;

ClaritySwitches Every() {
    ClaritySwitches all;
    all.speechBand = all.noiseReduction = all.levelVoices = true;
    all.boostPercent = 200;
    all.channel = ClaritySwitches::Channel::Mono;
    return all;
}

// Speech-like: tones coming and going over hiss, both channels.
QString WriteSpeech(const QString& path, double seconds, int sampleRate) {
    QList<Tone> tones;
    for (double t = 0; t < seconds; t += 3)
        tones.append({220 + 40 * std::fmod(t, 7.0), 0.3, t, t + 2});
    std::vector<double> left = Render(tones, seconds, sampleRate);
    PcmSignal::AddNoise(left, 0.02, 1);
    return PcmWave::Write(path, PcmWave::Wave16({left, left}, quint32(sampleRate))) ? path
                                                                                    : QString();
}

bool Load(MediaPlayer& player, const QString& file) {
    player.SetFileName(file);
    return QTest::qWaitFor([&] { return player.Duration() > 0; }, WaitMs);
}

// Share of one core used while playing for the wall seconds.
double PlayingCpu(const QString& file, const QString& filters, double seconds) {
    MediaPlayer player(nullptr, {{"ao", "null"}});
    player.SetRate(0.6);
    player.SetAudioFilters(filters);
    if (!Load(player, file))
        return -1;
    player.Play();
    QTest::qWait(500);
    const double cpu = BenchSupport::CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(int(seconds * 1000));
    return (BenchSupport::CpuSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
}

void SwitchCost(const QString& file) {
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* engine = mpv_create();
    mpv_set_option_string(engine, "ao", "null");
    mpv_set_option_string(engine, "vid", "no");
    mpv_initialize(engine);
    const QByteArray name = file.toUtf8();
    const char* load[] = {"loadfile", name.constData(), nullptr};
    mpv_command(engine, load);
    QTest::qWait(1000);
    const QByteArray filters[] = {Clarity::AudioFilters(Every()).toUtf8(),
                                  Clarity::AudioFilters({}).toUtf8()};
    std::vector<double> costs;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        mpv_set_property_string(engine, "af", filters[i % 2].constData());
        costs.push_back(double(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(100);
    }
    double ahead = 0;
    mpv_get_property(engine, "audio-buffer", MPV_FORMAT_DOUBLE, &ahead);
    mpv_terminate_destroy(engine);
    std::printf("switch: chain rebuilt in %.2f ms (median of 20, max %.2f ms); the output holds "
                "%.0f ms beyond its device's own buffer\n",
                BenchSupport::Median(costs), *std::max_element(costs.begin(), costs.end()),
                ahead * 1000);
}

void SwitchContinuity(const QString& dir) {
    constexpr int Rate = 16000;
    constexpr double Seconds = 60;
    const QString input = dir + QStringLiteral("/tone.wav");
    PcmWave::Write(input, PcmWave::Wave16({Render({{1000, 0.3}}, Seconds, Rate)}, Rate));
    const QString output = dir + QStringLiteral("/switched.wav");
    int switches = 0;
    {
        MediaPlayer player(nullptr, {{"ao", "pcm"}, {"ao-pcm-file", output.toUtf8()},
                                     {"audio-format", "s16"}});
        if (!Load(player, input))
            return;
        QSignalSpy ends(&player, &MediaPlayerControl::EndOfStream);
        player.Play();
        ClaritySwitches switchesNow;
        while (ends.isEmpty()) {
            switchesNow.speechBand = !switchesNow.speechBand;
            switchesNow.boostPercent = switchesNow.boostPercent == 100 ? 150 : 100;
            switchesNow.levelVoices = switches % 4 < 2;
            player.SetAudioFilters(Clarity::AudioFilters(switchesNow));
            ++switches;
            QTest::qWait(2);
        }
    }
    const Pcm pcm = ReadPcm(output);
    const std::vector<double>& samples = pcm.channels.first();
    std::size_t run = 0;
    std::size_t longest = 0;
    for (const double sample : samples) {
        run = std::abs(sample) < 0.01 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    std::printf("switch: %d switches while playing %.0f s into a file: longest silence %.1f ms, "
                "sound %+.1f ms against the file\n",
                switches, Seconds, 1000.0 * double(longest) / pcm.sampleRate,
                1000.0 * (pcm.Seconds() - Seconds));
}

// Timed playback into the null output, one switch every half second: how far the position runs
// ahead of (sound skipped) or behind (sound held up) the clock per switch, against no switches.
void SwitchDrift(const QString& file, const char* what, const ClaritySwitches& on) {
    MediaPlayer player(nullptr, {{"ao", "null"}});
    if (!Load(player, file))
        return;
    player.Play();
    QTest::qWait(1000);
    constexpr int Switches = 20;
    const auto drift = [&player](bool switching, const ClaritySwitches& switched) {
        QElapsedTimer wall;
        const double start = player.CurrentPosition();
        wall.start();
        for (int i = 0; i < Switches; ++i) {
            if (switching)
                player.SetAudioFilters(Clarity::AudioFilters(i % 2 ? ClaritySwitches{} : switched));
            QTest::qWait(500);
        }
        return (player.CurrentPosition() - start) - double(wall.nsecsElapsed()) / 1e9;
    };
    const double still = drift(false, {});
    const double moved = drift(true, on);
    std::printf("switch: %s on and off %d times while playing: %+.1f ms of sound per switch "
                "(+ skipped, - held up)\n",
                what, Switches, 1000 * (moved - still) / Switches);
}

void PhraseDetection(const QString& dir) {
    constexpr qint32 SampleRate = 44100;
    constexpr qint32 Buckets = 3600 * 100;
    QByteArray dat;
    const auto put32 = [&dat](qint32 value) {
        const qint32 little = qToLittleEndian(value);
        dat.append(reinterpret_cast<const char*>(&little), 4);
    };
    for (const qint32 field : {2, 0, SampleRate, SampleRate / 100, Buckets, 1})
        put32(field);
    QRandomGenerator random(3);
    bool sound = true;
    int left = 0;
    for (qint32 i = 0; i < Buckets; ++i) {
        if (left-- <= 0) {
            sound = !sound;
            left = int(random.bounded(sound ? 300 : 150)) + 20;
        }
        const auto level = qint16(sound ? 8000 + random.bounded(20000) : random.bounded(300));
        const qint16 pair[] = {qToLittleEndian(qint16(-level)), qToLittleEndian(level)};
        dat.append(reinterpret_cast<const char*>(pair), sizeof pair);
    }
    const QString path = dir + QStringLiteral("/hour.dat");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(dat) != dat.size())
        return;
    file.close();
    std::vector<double> reads;
    std::vector<double> finds;
    std::size_t phrases = 0;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        QString cause;
        const auto peaks = WaveformPeaks::Read(path, cause);
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!peaks)
            return;
        timer.restart();
        phrases =
            PhraseMap::Find(peaks->mins, peaks->maxs, peaks->SecondsPerBucket(), 0.5).Starts().size();
        finds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("phrases: one hour of peaks: %.1f ms to find %zu phrases (median of 10), after "
                "%.1f ms to read the cached file\n",
                BenchSupport::Median(finds), phrases, BenchSupport::Median(reads));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    mod_RegistryAPI::UseSettingsFile(dir.filePath(QStringLiteral("Corvane Software.conf")));
    const QString speech = WriteSpeech(dir.filePath(QStringLiteral("speech.wav")), 120, 44100);
    if (speech.isEmpty())
        return 1;
    constexpr double Seconds = 10;
    const double none = PlayingCpu(speech, {}, Seconds);
    const double every = PlayingCpu(speech, Clarity::AudioFilters(Every()), Seconds);
    std::printf("cpu at rate 0.60, 44.1 kHz stereo: no filter %.2f %% of one core, every filter "
                "%.2f %% (filters add %.2f points, %.2fx)\n",
                100 * none, 100 * every, 100 * (every - none), every / none);
    SwitchCost(speech);
    ClaritySwitches band;
    band.speechBand = true;
    ClaritySwitches boost;
    boost.boostPercent = 200;
    ClaritySwitches denoise;
    denoise.noiseReduction = true;
    ClaritySwitches level;
    level.levelVoices = true;
    SwitchDrift(speech, "speech band", band);
    SwitchDrift(speech, "boost", boost);
    SwitchDrift(speech, "noise reduction", denoise);
    SwitchDrift(speech, "level voices", level);
    SwitchContinuity(dir.path());
    PhraseDetection(dir.path());
    return 0;
}
