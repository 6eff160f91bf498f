#include "Clarity.h"
#include "MediaPlayer.h"
#include "SoundFixtures.h"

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
    void pitchKeptWithEveryFilter();
    void switchWhilePlaying();
    void refusedChain();

private:
    QString Write(const QString& name, const Input& input, double seconds = Seconds);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestClarity::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
}

QString TestClarity::Write(const QString& name, const Input& input, double seconds) {
    const QString path = m_dir.filePath(name);
    QList<std::vector<double>> channels{Render(input.left, seconds, SampleRate)};
    if (!input.right.isEmpty())
        channels.append(Render(input.right, seconds, SampleRate));
    return WriteWave(path, channels, SampleRate) ? path : QString();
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
               "@denoise:lavfi=[afftdn=nr=12:nf=-40:tn=1,aformat=sample_fmts=fltp],"
               "@level:lavfi=[speechnorm=e=12.5:r=0.01:t=0.02:l=1,aformat=sample_fmts=fltp],"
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
