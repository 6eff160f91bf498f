#include "Clarity.h"
#include "MediaPlayer.h"
#include "SoundFixtures.h"
#include "support/PcmWave.h"
#include "support/StoredSettings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The clarity switches played through the real libmpv into a WAVE file, measured by frequency
// against the same file played without filters.
using namespace SoundFixtures;
using Channel = ClaritySwitches::Channel;

namespace {

constexpr int WaitMs = 60000;
constexpr int SampleRate = 16000;
constexpr double Seconds = 4;

struct Input {
    QList<Tone> left;
    QList<Tone> right;
};

// A player whose sound goes into a WAVE file as fast as it is fed; complete once it is gone.
std::unique_ptr<MediaPlayer> RecordingPlayer(const QString& output) {
    return std::make_unique<MediaPlayer>(
        nullptr, QList<QPair<QByteArray, QByteArray>>{
                     {"ao", "pcm"}, {"ao-pcm-file", output.toUtf8()}, {"audio-format", "s16"}});
}

// Plays the whole file with the filters at the rate; the sound as played.
Pcm Play(const QString& input, const QString& output, const QString& filters, double rate = 1) {
    {
        auto player = RecordingPlayer(output);
        // Set first: the file output takes seconds of sound ahead while paused.
        player->SetAudioFilters(filters);
        player->SetRate(rate);
        if (!QTest::qWaitFor([&] { return player->Rate() == rate; }, WaitMs))
            return {};
        player->SetFileName(input);
        if (!QTest::qWaitFor([&] { return player->Duration() > 0; }, WaitMs))
            return {};
        QSignalSpy ends(player.get(), &MediaPlayerControl::EndOfStream);
        player->Play();
        if (!ends.wait(WaitMs))
            return {};
        if (!player->StatusText().isEmpty())
            qWarning() << player->StatusText();
    }
    return ReadPcm(output);
}

// Two speakers' turns of generated speech, each followed by a pause, as one WAVE file.
struct Dictation {
    QString file;
    // Seconds from the start: where the second turn starts, where each turn's speech ends.
    double firstEnd = 0;
    double secondStart = 0;
    double secondEnd = 0;
};

constexpr double PauseSeconds = 1.5;

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(WaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return false;
    }
    return true;
}

// The level in dBFS of the first channel from one second to another, as root mean square; NaN
// when there is no sound.
double RmsDb(const Pcm& pcm, double from, double to) {
    if (pcm.channels.isEmpty())
        return qQNaN();
    const std::vector<double>& samples = pcm.channels.first();
    const auto first = std::min(samples.size(), std::size_t(std::max(0.0, from) * pcm.sampleRate));
    const auto last = std::min(samples.size(), std::size_t(to * pcm.sampleRate));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += samples[i] * samples[i];
    return Decibels(std::sqrt(sum / double(std::max<std::size_t>(1, last - first))));
}

double PeakDb(const Pcm& pcm) {
    double peak = 0;
    for (const double sample : pcm.channels.first())
        peak = std::max(peak, std::abs(sample));
    return Decibels(peak);
}

// The level of a frequency in the middle half of a channel (filters settle, tempo changes end).
double MiddleLevel(const Pcm& pcm, int channel, double hz) {
    const std::vector<double>& samples = pcm.channels[qMin(channel, int(pcm.channels.size()) - 1)];
    return Level(samples, samples.size() / 4, samples.size() * 3 / 4, hz, pcm.sampleRate);
}

} // namespace

Q_DECLARE_METATYPE(ClaritySwitches)
Q_DECLARE_METATYPE(Input)

class TestClarity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void audioFilters_data();
    void audioFilters();
    void playedLevels_data();
    void playedLevels();
    void boostHoldsLoudTone();
    void levelVoicesBringsSpeakersTogether();
    void speech_data();
    void speech();
    void pitchKeptWithEveryFilter();
    void switchWhilePlaying();
    void refusedChain();

private:
    QString Write(const QString& name, const Input& input, double seconds = Seconds);
    Dictation Compose(double firstPeakDb, double secondPeakDb, double hissDb);

    QTemporaryDir m_dir;
    const StoredSettings::OwnFile m_settings{m_dir.filePath("Corvane Software.conf")};
    int m_files = 0;
};

void TestClarity::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Two voices of espeak-ng, a man's and a woman's, each a sentence of dictation.
    QVERIFY(Run("espeak-ng", {"-v", "en", "-w", m_dir.filePath("voice1.wav"),
                              "The patient was seen today in the clinic for a follow up of her "
                              "blood pressure. She reports no chest pain and no shortness of "
                              "breath."}));
    QVERIFY(Run("espeak-ng", {"-v", "en+f3", "-w", m_dir.filePath("voice2.wav"),
                              "Please send a copy of this letter to the referring doctor, and "
                              "book a review in three months time."}));
}

// The two voices' turns at the given peak levels, each followed by a pause, over steady white
// hiss at the given level (root mean square; NaN for none), all made by sox.
Dictation TestClarity::Compose(double firstPeakDb, double secondPeakDb, double hissDb) {
    const QString stem = m_dir.filePath(QStringLiteral("dictation-%1").arg(++m_files));
    const QString number = QStringLiteral("%1");
    const QString first = stem + "-1.wav";
    const QString second = stem + "-2.wav";
    const QString speech = stem + "-speech.wav";
    const QString pause = number.arg(PauseSeconds);
    if (!Run("sox", {m_dir.filePath("voice1.wav"), first, "gain", "-n", number.arg(firstPeakDb),
                     "pad", "0", pause}) ||
        !Run("sox", {m_dir.filePath("voice2.wav"), second, "gain", "-n", number.arg(secondPeakDb),
                     "pad", "0", pause}) ||
        !Run("sox", {first, second, speech}))
        return {};
    const Pcm firstTurn = ReadPcm(first);
    Dictation dictation;
    dictation.secondStart = firstTurn.Seconds();
    dictation.firstEnd = dictation.secondStart - PauseSeconds;
    dictation.secondEnd = dictation.secondStart + ReadPcm(second).Seconds() - PauseSeconds;
    dictation.file = speech;
    if (!std::isnan(hissDb)) {
        // Made at half scale, then mixed in at the level asked for as measured.
        const QString hiss = stem + "-hiss.wav";
        const double length = dictation.secondEnd + PauseSeconds;
        if (!Run("sox", {"-n", "-r", number.arg(firstTurn.sampleRate), "-c", "1", "-b", "16", hiss,
                         "synth", number.arg(length), "whitenoise", "vol", "0.5"}))
            return {};
        const double madeDb = RmsDb(ReadPcm(hiss), 0, length);
        dictation.file = stem + "-hissing.wav";
        if (!Run("sox", {"-m", "-v", "1", speech, "-v",
                         number.arg(std::pow(10, (hissDb - madeDb) / 20)), hiss, dictation.file}))
            return {};
    }
    return dictation;
}

QString TestClarity::Write(const QString& name, const Input& input, double seconds) {
    const QString path = m_dir.filePath(name);
    QList<std::vector<double>> channels{Render(input.left, seconds, SampleRate)};
    if (!input.right.isEmpty())
        channels.append(Render(input.right, seconds, SampleRate));
    return PcmWave::Write(path, PcmWave::Wave16(channels, SampleRate)) ? path : QString();
}

void TestClarity::audioFilters_data() {
    QTest::addColumn<ClaritySwitches>("switches");
    QTest::addColumn<QString>("filters");
    const auto with = [](auto change) {
        ClaritySwitches switches;
        change(switches);
        return switches;
    };
    const QString toFloat = "@float:lavfi=[aformat=sample_fmts=fltp]";
    QTest::newRow("all off") << ClaritySwitches{} << toFloat;
    QTest::newRow("boost below range: none")
        << with([](ClaritySwitches& s) { s.boostPercent = 20; }) << toFloat;
    QTest::newRow("boost above range: 300%")
        << with([](ClaritySwitches& s) { s.boostPercent = 1000; })
        << toFloat + ",@boost:lavfi=[volume=3.00,alimiter=limit=0.9:level=0,aformat=sample_fmts=fltp]";
    QTest::newRow("order: channel, band, denoise, level, boost")
        << with([](ClaritySwitches& s) {
               s.speechBand = s.noiseReduction = s.levelVoices = true;
               s.boostPercent = 150;
               s.channel = Channel::Right;
           })
        << toFloat +
               ",@channel:lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c1|c1=c1,"
               "aformat=sample_fmts=fltp],"
               "@band:lavfi=[highpass=f=100,highpass=f=100,highpass=f=100,lowpass=f=3400,"
               "lowpass=f=3400,lowpass=f=3400,aformat=sample_fmts=fltp],"
               "@denoise:lavfi=[afftdn=nr=20:nf=-40:tn=1:tr=1:rf=-45,aformat=sample_fmts=fltp],"
               "@level:lavfi=[agate=threshold=0.0018:ratio=8:range=0.01:attack=10:release=250,"
               "acompressor=threshold=0.00316:ratio=20:attack=20:release=500:makeup=64:knee=2:"
               "detection=rms,alimiter=limit=0.9:level=0,aformat=sample_fmts=fltp],"
               "@boost:lavfi=[volume=1.50,alimiter=limit=0.9:level=0,aformat=sample_fmts=fltp]";
}

// The text itself matters where libmpv compares entries: an entry that reads the same is kept
// running when another switch changes.
void TestClarity::audioFilters() {
    QFETCH(ClaritySwitches, switches);
    QFETCH(QString, filters);
    QCOMPARE(Clarity::AudioFilters(switches), filters);
}

void TestClarity::playedLevels_data() {
    QTest::addColumn<Input>("input");
    QTest::addColumn<ClaritySwitches>("switches");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("minDb");
    QTest::addColumn<double>("maxDb");

    const Input mixture{{{50, 0.25}, {1000, 0.25}, {6000, 0.25}}, {}};
    ClaritySwitches band;
    band.speechBand = true;
    QTest::newRow("speech band: 50 Hz hum") << mixture << band << 0 << 50.0 << -200.0 << -20.0;
    QTest::newRow("speech band: 6 kHz hiss") << mixture << band << 0 << 6000.0 << -200.0 << -20.0;
    QTest::newRow("speech band: 1 kHz speech") << mixture << band << 0 << 1000.0 << -1.0 << 1.0;

    // Left 500 Hz, right 1500 Hz.
    const Input stereo{{{500, 0.3}}, {{1500, 0.3}}};
    ClaritySwitches left;
    left.channel = Channel::Left;
    QTest::newRow("left only: left tone on the left") << stereo << left << 0 << 500.0 << -1.0 << 1.0;
    QTest::newRow("left only: left tone on the right") << stereo << left << 1 << 500.0 << -1.0
                                                        << 1.0;
    QTest::newRow("left only: no right tone") << stereo << left << 0 << 1500.0 << -200.0 << -40.0;
    QTest::newRow("left only: no right tone on the right")
        << stereo << left << 1 << 1500.0 << -200.0 << -40.0;
    ClaritySwitches right;
    right.channel = Channel::Right;
    QTest::newRow("right only: no left tone") << stereo << right << 1 << 500.0 << -200.0 << -40.0;
    QTest::newRow("right only: right tone on the left")
        << stereo << right << 0 << 1500.0 << -1.0 << 1.0;
    ClaritySwitches mono;
    mono.channel = Channel::Mono;
    QTest::newRow("mono: right tone half on the left")
        << stereo << mono << 0 << 1500.0 << -7.0 << -5.0;

    ClaritySwitches boost;
    boost.boostPercent = 200;
    QTest::newRow("boost 200%: quiet tone doubled")
        << Input{{{1000, 0.05}}, {}} << boost << 0 << 1000.0 << 5.5 << 6.5;
}

// Each level in dB against the same channel and frequency played without filters.
void TestClarity::playedLevels() {
    QFETCH(Input, input);
    QFETCH(ClaritySwitches, switches);
    QFETCH(int, channel);
    QFETCH(double, hz);
    QFETCH(double, minDb);
    QFETCH(double, maxDb);
    const QString file = Write(QStringLiteral("input-%1.wav").arg(++m_files), input);
    QVERIFY(!file.isEmpty());
    const Pcm plain = Play(file, m_dir.filePath(QStringLiteral("plain-%1.wav").arg(m_files)), {});
    const Pcm filtered = Play(file, m_dir.filePath(QStringLiteral("filtered-%1.wav").arg(m_files)),
                              Clarity::AudioFilters(switches));
    QVERIFY(plain.Seconds() > Seconds - 0.1);
    QVERIFY(filtered.Seconds() > Seconds - 0.1);
    // A tone missing from the input is measured against the other channel's level of it.
    double reference = MiddleLevel(plain, channel, hz);
    if (reference < 0.01)
        reference = MiddleLevel(plain, 1 - channel, hz);
    const double gain = Decibels(MiddleLevel(filtered, channel, hz) / reference);
    QVERIFY2(gain >= minDb && gain <= maxDb, qPrintable(QString::number(gain, 'f', 2)));
}

// A loud tone boosted to 300% is held under the limiter's 0.9 after its attack: never clipped.
void TestClarity::boostHoldsLoudTone() {
    const QString file = Write(QStringLiteral("loud.wav"), Input{{{1000, 0.7}}, {}});
    ClaritySwitches boost;
    boost.boostPercent = 300;
    const Pcm pcm = Play(file, m_dir.filePath(QStringLiteral("loud-played.wav")),
                         Clarity::AudioFilters(boost));
    QVERIFY(pcm.Seconds() > Seconds - 0.1);
    double peak = 0;
    for (const double sample : pcm.channels.first())
        peak = std::max(peak, std::abs(sample));
    QVERIFY2(peak <= 0.92, qPrintable(QString::number(peak)));
    const double level = MiddleLevel(pcm, 0, 1000);
    QVERIFY2(level >= 0.85, qPrintable(QString::number(level)));
}

// A quiet speaker (600 Hz at -22 dB) for 4 s, then a loud one (900 Hz at -4 dB): the 18 dB
// between them shrink to a few, each measured where the leveller has settled on its turn.
void TestClarity::levelVoicesBringsSpeakersTogether() {
    const QString file =
        Write(QStringLiteral("speakers.wav"), Input{{{600, 0.08, 0, 4}, {900, 0.6, 4, 8}}, {}}, 8);
    ClaritySwitches level;
    level.levelVoices = true;
    const auto apart = [](const Pcm& pcm) {
        const std::vector<double>& samples = pcm.channels.first();
        const auto at = [&pcm](double seconds) { return std::size_t(seconds * pcm.sampleRate); };
        return Decibels(Level(samples, at(5.2), at(7.0), 900, pcm.sampleRate) /
                        Level(samples, at(1.0), at(2.8), 600, pcm.sampleRate));
    };
    const Pcm plain = Play(file, m_dir.filePath(QStringLiteral("speakers-plain.wav")), {});
    const Pcm levelled = Play(file, m_dir.filePath(QStringLiteral("speakers-levelled.wav")),
                              Clarity::AudioFilters(level));
    QVERIFY(plain.Seconds() > 7.9 && levelled.Seconds() > 7.9);
    QVERIFY2(apart(plain) > 15, qPrintable(QString::number(apart(plain))));
    QVERIFY2(std::abs(apart(levelled)) < 3, qPrintable(QString::number(apart(levelled))));
}

void TestClarity::speech_data() {
    QTest::addColumn<ClaritySwitches>("switches");
    QTest::addColumn<double>("firstPeakDb");
    QTest::addColumn<double>("secondPeakDb");
    QTest::addColumn<double>("hissDb");
    // Checks that do not apply to a row are NaN. The second turn's level from its third second
    // on against the whole first turn's.
    QTest::addColumn<double>("maxGapDb");
    // Each turn's level against the same turn played without filters.
    QTest::addColumn<double>("maxSpeechChangeDb");
    // The pauses' noise against the same pauses played without filters.
    QTest::addColumn<double>("minPauseDropDb");
    // The pauses' noise under the louder turn's level.
    QTest::addColumn<double>("minPauseUnderSpeechDb");
    const double none = qQNaN();
    ClaritySwitches level;
    level.levelVoices = true;
    ClaritySwitches denoise;
    denoise.noiseReduction = true;
    QTest::newRow("level voices: quiet speaker after a loud one")
        << level << -3.0 << -30.0 << none << 6.0 << none << none << none;
    QTest::newRow("level voices: loud speaker after a quiet one")
        << level << -30.0 << -3.0 << none << 6.0 << none << none << none;
    QTest::newRow("level voices: the pauses' hiss stays under the speech")
        << level << -3.0 << -30.0 << -65.0 << 6.0 << none << none << 20.0;
    QTest::newRow("noise reduction: quiet speaker over faint hiss")
        << denoise << -3.0 << -30.0 << -60.0 << none << 3.0 << 10.0 << none;
    QTest::newRow("noise reduction: hiss at -60 dBFS")
        << denoise << -3.0 << -20.0 << -60.0 << none << 3.0 << 10.0 << none;
    QTest::newRow("noise reduction: hiss at -45 dBFS")
        << denoise << -3.0 << -20.0 << -45.0 << none << 3.0 << 10.0 << none;
}

// Generated speech of two speakers played through the engine into a file, with the filters
// and without, measured by turn and by pause. No filter clips: every peak stays at or under
// -0.3 dBFS. A quiet speaker comes within the gap of a loud one within two seconds of starting.
void TestClarity::speech() {
    QFETCH(ClaritySwitches, switches);
    QFETCH(double, firstPeakDb);
    QFETCH(double, secondPeakDb);
    QFETCH(double, hissDb);
    QFETCH(double, maxGapDb);
    QFETCH(double, maxSpeechChangeDb);
    QFETCH(double, minPauseDropDb);
    QFETCH(double, minPauseUnderSpeechDb);
    const Dictation dictation = Compose(firstPeakDb, secondPeakDb, hissDb);
    QVERIFY(!dictation.file.isEmpty());
    const Pcm plain = Play(dictation.file, dictation.file + "-plain.wav", {});
    const Pcm filtered =
        Play(dictation.file, dictation.file + "-filtered.wav", Clarity::AudioFilters(switches));
    const double length = dictation.secondEnd + PauseSeconds;
    QVERIFY(plain.Seconds() > length - 0.1 && filtered.Seconds() > length - 0.1);

    struct Span {
        double from;
        double to;
    };
    const Span turns[] = {{0, dictation.firstEnd}, {dictation.secondStart, dictation.secondEnd}};
    // Away from the speech's last echoes and the next turn.
    const Span pauses[] = {{dictation.firstEnd + 0.3, dictation.secondStart - 0.2},
                           {dictation.secondEnd + 0.3, length - 0.2}};
    const auto level = [](const Pcm& pcm, Span span) { return RmsDb(pcm, span.from, span.to); };
    QString figures = QStringLiteral("peak %1 dBFS").arg(PeakDb(filtered), 0, 'f', 1);
    QVERIFY2(PeakDb(filtered) <= -0.3, qPrintable(figures));

    if (!std::isnan(maxGapDb)) {
        // Half-second windows, so that one is seldom all gap between words.
        const double first = level(filtered, turns[0]);
        double within = qInf();
        for (double t = dictation.secondStart; t + 0.5 <= dictation.secondEnd; t += 0.1) {
            if (std::abs(level(filtered, {t, t + 0.5}) - first) <= maxGapDb) {
                within = t + 0.5 - dictation.secondStart;
                break;
            }
        }
        const double second = level(filtered, {dictation.secondStart + 2, dictation.secondEnd});
        figures += QStringLiteral("; turns %1 and %2 dBFS played as %3 and %4 (from its third "
                                  "second); within %5 dB after %6 s")
                       .arg(level(plain, turns[0]), 0, 'f', 1)
                       .arg(level(plain, turns[1]), 0, 'f', 1)
                       .arg(first, 0, 'f', 1)
                       .arg(second, 0, 'f', 1)
                       .arg(maxGapDb)
                       .arg(within, 0, 'f', 1);
        QVERIFY2(std::abs(second - first) <= maxGapDb, qPrintable(figures));
        QVERIFY2(within <= 2, qPrintable(figures));
    }
    for (const Span& turn : turns) {
        if (std::isnan(maxSpeechChangeDb))
            break;
        const double change = level(filtered, turn) - level(plain, turn);
        figures += QStringLiteral("; speech %1 dB").arg(change, 0, 'f', 1);
        QVERIFY2(std::abs(change) <= maxSpeechChangeDb, qPrintable(figures));
    }
    for (const Span& pause : pauses) {
        const double drop = level(plain, pause) - level(filtered, pause);
        const double under =
            std::max(level(filtered, turns[0]), level(filtered, turns[1])) - level(filtered, pause);
        figures += QStringLiteral("; pause %1 dBFS played as %2")
                       .arg(level(plain, pause), 0, 'f', 1)
                       .arg(level(filtered, pause), 0, 'f', 1);
        QVERIFY2(std::isnan(minPauseDropDb) || drop >= minPauseDropDb, qPrintable(figures));
        QVERIFY2(std::isnan(minPauseUnderSpeechDb) || under >= minPauseUnderSpeechDb,
                 qPrintable(figures));
    }
    qInfo().noquote() << figures;
}

// Every filter on at 0.60: the length stretched by the rate, the pitch where it was.
void TestClarity::pitchKeptWithEveryFilter() {
    const QString file = Write(QStringLiteral("speech.wav"), Input{{{1000, 0.2}}, {{1000, 0.2}}});
    ClaritySwitches all;
    all.speechBand = all.noiseReduction = all.levelVoices = true;
    all.boostPercent = 150;
    all.channel = Channel::Mono;
    constexpr double Rate = 0.6;
    const Pcm pcm =
        Play(file, m_dir.filePath(QStringLiteral("slow.wav")), Clarity::AudioFilters(all), Rate);
    QVERIFY2(std::abs(pcm.Seconds() - Seconds / Rate) <= 0.05 * Seconds / Rate,
             qPrintable(QString::number(pcm.Seconds())));
    const double at1k = MiddleLevel(pcm, 0, 1000);
    QVERIFY2(at1k > 0.1, qPrintable(QString::number(at1k)));
    QVERIFY(MiddleLevel(pcm, 0, 1000 * Rate) < at1k / 10);
}

// Changing the switches while playing neither seeks nor halts: the position goes on from where
// it was, with no position report (those come only after seeks).
void TestClarity::switchWhilePlaying() {
    const QString file = Write(QStringLiteral("long.wav"), Input{{{1000, 0.2}}, {}});
    MediaPlayer player(nullptr, {{"ao", "null"}});
    player.SetFileName(file);
    QTRY_VERIFY_WITH_TIMEOUT(player.Duration() > 0, WaitMs);
    QSignalSpy positions(&player, &MediaPlayerControl::PositionChanged);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(player.CurrentPosition() > 0.3, WaitMs);
    ClaritySwitches switches;
    for (const auto change : {+[](ClaritySwitches& s) { s.speechBand = true; },
                              +[](ClaritySwitches& s) { s.levelVoices = true; },
                              +[](ClaritySwitches& s) { s.channel = Channel::Left; }}) {
        const double before = player.CurrentPosition();
        change(switches);
        player.SetAudioFilters(Clarity::AudioFilters(switches));
        QTRY_VERIFY_WITH_TIMEOUT(player.CurrentPosition() > before + 0.2, WaitMs);
        QVERIFY2(player.CurrentPosition() < before + 1.0,
                 qPrintable(QString::number(player.CurrentPosition() - before)));
    }
    QCOMPARE(positions.count(), 0);
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    QVERIFY(player.StatusText().isEmpty());
}

void TestClarity::refusedChain() {
    MediaPlayer player(nullptr, {{"ao", "null"}});
    player.SetAudioFilters(QStringLiteral("@x:no-such-filter"));
    QTRY_VERIFY_WITH_TIMEOUT(player.StatusText().startsWith("The sound filters were refused"),
                             WaitMs);
}

QTEST_MAIN(TestClarity)
#include "test_Clarity.moc"
