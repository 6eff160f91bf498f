/*
 * Drives a real MediaPlayer through its public calls, its signals and its child widgets, and
 * checks what comes of small WAVE files and of names that cannot be played. The sample files, the
 * loopback server and a refusing port are set up once, and the stored settings go back to the null
 * output and volume 100 before every test and data row. A typical test builds a player, loads a
 * file, attaches signal spies, acts, and then waits in the event loop, because the engine answers
 * later. Where the sound itself matters, the player records into a WAVE file, which is read back
 * after the player is destroyed. The tests share the sample files, so none may change them.
 */
#include "LoopbackHttpServer.h"
#include "FileReplacements.h"
#include "PcmWave.h"
#include "support/PcmFile.h"
#include "support/PcmSignal.h"
#include "MediaPlayer.h"
#include "PlayerOptions.h"
#include "PlayerOptionsDialog.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <memory>

// The real player over libmpv, with the "null" audio output of the settings (or a file output
// where the sound itself is checked), on WAVE files the test writes.
namespace {

using EngineOptions = QList<QPair<QByteArray, QByteArray>>;

// Upper limit of a wait in milliseconds, not a delay: the waits end as soon as their condition
// holds, so a large value costs time in a failing test alone.
constexpr int WaitMs = 60000;
// Written into the samples by Wave and expected back by pitchKept, so the two must use the same
// constant.
constexpr double ToneHz = 440;

// 16-bit mono PCM WAVE of a sine tone at 8000 Hz. declaredSeconds, when larger than seconds,
// makes the header promise more data than the file holds.
QByteArray Wave(double seconds, double declaredSeconds = 0) {
    // The amplitude is a fraction of full scale: 16000 / 32767 is about 0.49, which stays well
    // below clipping.
    const QByteArray samples =
        PcmWave::Signed16({PcmSignal::Render({{ToneHz, 16000.0 / 32767}}, seconds, 8000)});
    // With declaredSeconds left at 0, std::max picks the real length and the header tells the
    // truth. Wave(3.0, 10.0) declares 80000 samples of 2 bytes, 160000 bytes, while 48000 are
    // present. Rounding happens before the doubling, so the count is always a whole number of
    // samples.
    const auto declaredBytes = quint32(std::lround(std::max(seconds, declaredSeconds) * 8000) * 2);
    // The third argument is the surplus the header promises, 112000 bytes for Wave(3.0, 10.0). The
    // subtraction is unsigned and would wrap to a huge value if more samples were rendered than
    // declared, so both must follow from the same length and rate.
    return PcmWave::Wave(samples, {}, declaredBytes - quint32(samples.size()));
}

using PcmFile::Pcm;
using PcmFile::ReadPcm;

// Rising zero crossings per second over the middle half of the samples.
double Fundamental(const Pcm& pcm) {
    // The 0 fails the caller's tolerance check, whereas first() must not be called on an empty
    // list.
    if (pcm.channels.isEmpty())
        return 0;
    // One channel is enough, because the source tone is mono.
    const std::vector<double>& samples = pcm.channels.first();
    // Leaving out the first and last quarter keeps silence or filter settling at the edges from
    // adding or losing crossings. Of 40000 samples, those from 10000 up to 30000 are measured.
    const std::size_t first = samples.size() / 4;
    const std::size_t last = samples.size() * 3 / 4;
    int crossings = 0;
    // Starts one past first because each sample is compared with the one before it. Pairing "< 0"
    // with ">= 0" counts a sample of exactly zero once: -1, 0, 1 is a single rise.
    for (std::size_t i = first + 1; i < last; ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    // A sine rises through zero once per period, so crossings divided by seconds is its frequency:
    // 1100 crossings in 2.5 s give 440. One crossing more or less shifts that by 0.4 Hz.
    return crossings / (double(last - first) / pcm.sampleRate);
}

using StoredSettings::Store;
using StoredSettings::Stored;

// A player whose sound goes into a WAVE file. The file output writes as fast as it is fed, so a
// whole file plays at once; the file is complete once the player is gone.
std::unique_ptr<MediaPlayer> RecordingPlayer(const QString& output) {
    // The "ao" given here has to win over the null output that init() stores, or no file would be
    // written. Fixing the sample format keeps the recording independent of what the decoder or a
    // speed filter puts out.
    return std::make_unique<MediaPlayer>(
        nullptr,
        EngineOptions{{"ao", "pcm"}, {"ao-pcm-file", output.toUtf8()}, {"audio-format", "s16"}});
}

// Loads the name and waits until the engine has reported its length.
bool Load(MediaPlayer& player, const QString& name) {
    // The length serves as the sign of readiness, since it is 0 while no file is open. qWaitFor
    // keeps the event loop running so that the engine's reports can arrive. A name that fails to
    // open leaves the length at 0, so the result is then false after the full WaitMs, not at once.
    player.SetFileName(name);
    return QTest::qWaitFor([&player] { return player.Duration() > 0; }, WaitMs);
}

} // namespace

// Qt Test runs the private slots in the order declared. It calls initTestCase once at the start
// and init before every test and data row; a slot ending in _data supplies the rows for the test
// of the same name. The members live for the whole run and are shared by the tests.
class TestMediaPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void loadReportsLengthAndSignals();
    void seekLandsOnTarget_data();
    void seekLandsOnTarget();
    void seekWhileOpeningWaitsForTheFile_data();
    void seekWhileOpeningWaitsForTheFile();
    void rateReachesEngine_data();
    void rateReachesEngine();
    void playAndPause();
    void displayDrivesPlayer();
    void playsToTheEnd();
    void playAtTheEndStartsAgain();
    void seekOntoTheEndWhilePausedEnds_data();
    void seekOntoTheEndWhilePausedEnds();
    void badInputFails_data();
    void badInputFails();
    void engineThatCannotStartFails();
    void truncatedWavePlaysWhatIsThere();
    void servedWave_data();
    void servedWave();
    void pitchKept_data();
    void pitchKept();
    void missingAudioOutputIsNamed();
    void storedOptionsFallBack_data();
    void storedOptionsFallBack();

private:
    // Declared first because m_settings takes its path from it: members are built in this order
    // and destroyed in reverse, so the folder outlasts what lies in it.
    QTemporaryDir m_dir;
    // missingAudioOutputIsNamed counts the writes to this same path, so the two strings must stay
    // equal.
    const StoredSettings::OwnFile m_settings{m_dir.filePath("config/Corvane Software.conf")};
    LoopbackHttpServer m_server;
    // Full path of the ten-second tone, empty until initTestCase has run. The expected lengths and
    // positions in the tests rest on those 10 s.
    QString m_tone;
    // Bound to a port of the loopback address for the whole test and never listening, so that
    // nothing listens there: a port closed again could be taken by another program meanwhile.
    QTcpSocket m_refusing;
};

// A check that fails in here makes Qt Test skip the test functions, so they may rely on the files,
// the server and the bound port.
void TestMediaPlayer::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Test mode moves Qt's own standard paths; a library that reads the environment itself needs
    // the variable. It is set before the first player exists, so that no engine starts with the
    // user's cache folder.
    qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));

    // Covers a good file, one shorter than its header says, one of zero length, one of noise and a
    // playlist that names the good file. The names are used again in the tests and their rows.
    const QList<QPair<QString, QByteArray>> files{
        {"tone.wav", Wave(10.0)},
        {"truncated.wav", Wave(3.0, 10.0)},
        {"empty.wav", {}},
        {"random.wav",
         [] {
             QByteArray noise(20000, '\0');
             // The fixed seed yields the same 20000 bytes in every run, so a failure on them can
             // be repeated.
             QRandomGenerator generator(7);
             for (char& byte : noise)
                 byte = static_cast<char>(generator.bounded(256));
             return noise;
         }()},
        {"list.m3u", "#EXTM3U\n" + m_dir.filePath("tone.wav").toUtf8() + '\n'},
    };
    for (const auto& [name, bytes] : files) {
        // Goes out of scope at the end of each turn, which closes the file and writes out buffered
        // bytes before a player reads it.
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    m_tone = m_dir.filePath("tone.wav");

    QVERIFY(m_server.Start());
    const QByteArray tone = Wave(10.0);
    m_server.Serve("/tone.wav", tone);
    LoopbackHttpServer::Options cut;
    // Half the bytes hold the header and nearly 5 s of sound, so the length can still be reported
    // as 10 s before the data runs out.
    cut.cutAfter = tone.size() / 2;
    m_server.Serve("/cut.wav", tone, cut);
    m_server.Redirect("/moved.wav", "/tone.wav");
    // Port 0 lets the system choose a free port, which badInputFails_data reads back with
    // localPort().
    QVERIFY(m_refusing.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
}

// Because this runs before each data row as well, a value stored by one test, such as the missing
// sound card or volume 40, does not reach the next.
void TestMediaPlayer::init() {
    Store(PlayerOptions::AudioOutputKey, PlayerOptions::NullOutput);
    Store(PlayerOptions::VolumeKey, "100");
}

void TestMediaPlayer::loadReportsLengthAndSignals() {
    MediaPlayer player;
    // The spies are connected before the name is set, or the first change from Closed to Opening
    // would be missed.
    QSignalSpy opened(&player, &MediaPlayerControl::OpenStateChanged);
    QSignalSpy lengths(&player, &MediaPlayerControl::DurationChanged);
    QSignalSpy positions(&player, &MediaPlayerControl::PositionChanged);
    QSignalSpy states(&player, &MediaPlayerControl::PlayStateChanged);
    QSignalSpy errors(&player, &MediaPlayerControl::Error);
    // The program reads the values right after each signal: they must already be current.
    QList<bool> currentAtSignal;
    // Results are gathered and checked later, since a QVERIFY inside the lambda would return from
    // the lambda alone and let the test go on. The comparison is exact: signal and getter must
    // give the same number.
    connect(&player, &MediaPlayerControl::DurationChanged, this,
            [&](double, double length) { currentAtSignal << (player.Duration() == length); });
    connect(&player, &MediaPlayerControl::PositionChanged, this, [&](double, double position) {
        currentAtSignal << (player.CurrentPosition() == position);
    });

    player.SetFileName(m_tone);
    QCOMPARE(player.FileName(), m_tone);
    // Looks at the latest length, so a report of 0 on the way would not end the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!lengths.isEmpty() && lengths.last().at(1).toDouble() > 0, WaitMs);

    QVERIFY(std::abs(player.Duration() - 10.0) <= 0.010);
    // The signal carries the old state and then the new one, so the pairs must link up from Closed
    // through Opening to Open.
    QCOMPARE(opened.first(), (QVariantList{MediaPlayer::Closed, MediaPlayer::Opening}));
    QCOMPARE(opened.last(), (QVariantList{MediaPlayer::Opening, MediaPlayer::Open}));
    // Checked first because last() must not be called on an empty list.
    QVERIFY(!positions.isEmpty());
    QCOMPARE(positions.last().at(1).toDouble(), 0.0);
    QVERIFY(!states.isEmpty());
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
    QCOMPARE(player.CurrentPosition(), 0.0);
    QVERIFY(errors.isEmpty());
    QVERIFY(!currentAtSignal.contains(false));

    // Loading again reports the length again, even though it is the same.
    lengths.clear();
    // Without the clearing above, the report of the first load would satisfy the wait at once.
    player.SetFileName(m_tone);
    QTRY_VERIFY_WITH_TIMEOUT(!lengths.isEmpty() && lengths.last().at(1).toDouble() > 0, WaitMs);
    QVERIFY(!currentAtSignal.contains(false));

    // An empty name closes the file. The checks follow without a wait, so the length and the state
    // must change within the call itself.
    player.SetFileName(QString());
    QCOMPARE(player.Duration(), 0.0);
    QCOMPARE(opened.last().at(1).toInt(), int(MediaPlayer::Closed));
    QVERIFY(player.FileName().isEmpty());
}

void TestMediaPlayer::seekLandsOnTarget_data() {
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("played");
    // Playing on from 6.25 s of a 10 s file leaves 3.75 s.
    QTest::newRow("inside") << 6.25 << 6.25 << 3.75;
    // A target below 0 is held at 0, so the whole file is still to come.
    QTest::newRow("before the start") << -3.0 << 0.0 << 10.0;
    // The end reached by a seek is the end: playing starts again from the beginning.
    QTest::newRow("past the end") << 25.0 << 10.0 << 10.0;
}

void TestMediaPlayer::seekLandsOnTarget() {
    QFETCH(double, target);
    QFETCH(double, expected);
    QFETCH(double, played);
    // The target is part of the name, giving each row its own recording, such as from-6.25.wav.
    const QString output = m_dir.filePath(QStringLiteral("from-%1.wav").arg(target));
    auto player = RecordingPlayer(output);
    QVERIFY(Load(*player, m_tone));
    QSignalSpy positions(player.get(), &MediaPlayerControl::PositionChanged);
    QSignalSpy ends(player.get(), &MediaPlayerControl::EndOfStream);

    player->SetCurrentPosition(target);
    QVERIFY(positions.wait(WaitMs));
    // The 20 ms allowed are 160 samples at 8000 Hz.
    QVERIFY(std::abs(positions.last().at(1).toDouble() - expected) <= 0.020);
    QVERIFY(std::abs(player->CurrentPosition() - expected) <= 0.020);

    // What plays from there is the rest of the file, to within 20 ms.
    ends.clear();
    player->Play();
    // wait() reacts to signals emitted after it is called, so an end already reported for the seek
    // past the end cannot stand in for the end of playing.
    QVERIFY(ends.wait(WaitMs));
    // Must come before ReadPcm, as the recording is finished by the player's destruction.
    player.reset();
    const Pcm pcm = ReadPcm(output);
    QVERIFY(pcm.sampleRate > 0);
    const double seconds = pcm.Seconds();
    QVERIFY2(std::abs(seconds - played) <= 0.020, qPrintable(QString::number(seconds)));
}

void TestMediaPlayer::seekWhileOpeningWaitsForTheFile_data() {
    QTest::addColumn<bool>("engineRunning");
    QTest::addColumn<bool>("openedAgain");
    // In this row the event loop does not run between the player's construction and the seek, so
    // the engine has had no chance to report that it is ready.
    QTest::newRow("while the engine starts") << false << false;
    QTest::newRow("while the engine loads the file") << true << false;
    // Another file asked for before the first opened: the seek was meant for the first.
    QTest::newRow("dropped by a newer name") << true << true;
}

// The word processor's go-to may arrive right after its open, while the file is still opening.
void TestMediaPlayer::seekWhileOpeningWaitsForTheFile() {
    QFETCH(bool, engineRunning);
    QFETCH(bool, openedAgain);
    MediaPlayer player;
    if (engineRunning)
        QVERIFY(Load(player, m_tone));
    // Closing brings the length back to 0, so the wait further down cannot be met by the file
    // loaded first.
    player.SetFileName(QString());

    QSignalSpy opened(&player, &MediaPlayerControl::OpenStateChanged);
    player.SetFileName(m_tone);
    // Confirms that the seek on the next line really comes while the file is opening.
    QCOMPARE(opened.last().at(1).toInt(), int(MediaPlayer::Opening));
    player.SetCurrentPosition(4.0);
    if (openedAgain)
        player.SetFileName(m_tone);
    QVERIFY(QTest::qWaitFor([&player] { return player.Duration() > 0; }, WaitMs));
    const double expected = openedAgain ? 0.0 : 4.0;
    // Polled, because the length may be known before the held seek has landed.
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(player.CurrentPosition() - expected) <= 0.020, WaitMs);
    // A seek kept back until the file is open must not start it playing.
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
}

void TestMediaPlayer::rateReachesEngine_data() {
    QTest::addColumn<double>("rate");
    QTest::newRow("slowest") << 0.6;
    QTest::newRow("fastest") << 2.0;
}

void TestMediaPlayer::rateReachesEngine() {
    QFETCH(double, rate);
    MediaPlayer player;
    QVERIFY(Load(player, m_tone));
    player.SetRate(rate);
    // Polled, as the engine may confirm the rate after the call has returned. Doubles are compared
    // here with Qt's fuzzy equality.
    QTRY_COMPARE_WITH_TIMEOUT(player.Rate(), rate, WaitMs);
}

void TestMediaPlayer::playAndPause() {
    MediaPlayer player;
    QVERIFY(Load(player, m_tone));
    QSignalSpy states(&player, &MediaPlayerControl::PlayStateChanged);

    player.Play();
    // The state has to change within Play itself, with no turn of the event loop. The same check
    // after 0.1 s of playing shows that the engine's own reports do not undo it.
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    QCOMPARE(states.last().at(0).toInt(), int(MediaPlayerControl::Playing));
    QTRY_VERIFY_WITH_TIMEOUT(player.CurrentPosition() > 0.1, WaitMs);
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));

    player.Pause();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Paused));
    QCOMPARE(states.last().at(0).toInt(), int(MediaPlayerControl::Paused));
}

void TestMediaPlayer::displayDrivesPlayer() {
    MediaPlayer player;
    QVERIFY(Load(player, m_tone));
    // The widgets are found by object name, so these names are part of what the display must keep;
    // findChild returns null for a renamed one.
    auto* playPause = player.findChild<QToolButton*>("btnPlayPause");
    auto* stop = player.findChild<QToolButton*>("btnStop");
    auto* bar = player.findChild<QSlider*>("sldPosition");
    QVERIFY(playPause && stop && bar);
    QSignalSpy positions(&player, &MediaPlayerControl::PositionChanged);

    playPause->click();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    // The bar has to follow the position without being touched.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, WaitMs);
    playPause->click();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Paused));

    stop->click();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
    // Stopping changes the state at once, but the return to the start is complete when the
    // position is reported.
    QVERIFY(positions.wait(WaitMs));
    QCOMPARE(player.CurrentPosition(), 0.0);

    // A click on the bar moves by a tenth of the length.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(positions.wait(WaitMs));
    // The stop above left the position at 0, so one page step, a tenth of 10 s, lands on 1.0.
    QVERIFY(std::abs(player.CurrentPosition() - 1.0) <= 0.020);
}

void TestMediaPlayer::playsToTheEnd() {
    // Untimed, the null output takes sound as fast as it is decoded, so the test need not last the
    // 10 s of the file.
    MediaPlayer player(nullptr, {{"ao-null-untimed", "yes"}});
    QVERIFY(Load(player, m_tone));
    QSignalSpy ends(&player, &MediaPlayerControl::EndOfStream);
    QSignalSpy states(&player, &MediaPlayerControl::PlayStateChanged);

    player.Play();
    QVERIFY(ends.wait(WaitMs));
    QCOMPARE(ends.last().at(0).toInt(), int(MediaPlayer::ReachedEnd));
    // Compared without a tolerance: at the end the position is the length itself, not the time of
    // the last sound decoded.
    QCOMPARE(player.CurrentPosition(), player.Duration());
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
    QCOMPARE(states.last().at(0).toInt(), int(MediaPlayerControl::Stopped));
}

void TestMediaPlayer::playAtTheEndStartsAgain() {
    // The output stays timed here. An untimed one could already be past 0.5 s when the position
    // after the restart is read.
    MediaPlayer player;
    QVERIFY(Load(player, m_tone));
    QSignalSpy ends(&player, &MediaPlayerControl::EndOfStream);
    QSignalSpy positions(&player, &MediaPlayerControl::PositionChanged);
    // Leaves 0.3 s to play in real time before the end.
    player.SetCurrentPosition(9.7);
    QVERIFY(positions.wait(WaitMs));
    player.Play();
    QVERIFY(ends.wait(WaitMs));
    QCOMPARE(player.CurrentPosition(), player.Duration());

    // Clears the positions near the end, so the ones read below belong to the new start.
    positions.clear();
    player.Play();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    QVERIFY(positions.wait(WaitMs));
    QVERIFY(positions.last().at(1).toDouble() < 0.5);
    QVERIFY(player.CurrentPosition() < 0.5);
}

void TestMediaPlayer::seekOntoTheEndWhilePausedEnds_data() {
    QTest::addColumn<double>("fromEnd");
    QTest::newRow("onto the end") << 0.0;
    // A paused seek to 9.9 s also counts as reaching the end, and the position then becomes the
    // full 10 s.
    QTest::newRow("just short of the end") << 0.1;
}

// The engine reports no end for a seek onto it while paused: the player still ends there, and
// its state follows the engine's from then on.
void TestMediaPlayer::seekOntoTheEndWhilePausedEnds() {
    QFETCH(double, fromEnd);
    MediaPlayer player;
    QVERIFY(Load(player, m_tone));
    QSignalSpy ends(&player, &MediaPlayerControl::EndOfStream);
    QSignalSpy positions(&player, &MediaPlayerControl::PositionChanged);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(player.CurrentPosition() > 0.8, WaitMs);
    player.Pause();

    player.SetCurrentPosition(player.Duration() - fromEnd);
    // The player is paused, so the end must follow from the seek alone.
    QVERIFY(ends.wait(WaitMs));
    QCOMPARE(ends.last().at(0).toInt(), int(MediaPlayer::ReachedEnd));
    QCOMPARE(player.CurrentPosition(), player.Duration());
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));

    positions.clear();
    player.Play();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    QVERIFY(positions.wait(WaitMs));
    QVERIFY(positions.last().at(1).toDouble() < 0.5);
    // Going from below 0.5 to above 0.6 shows that sound is really moving again, and the state
    // must still be Playing by then.
    QTRY_VERIFY_WITH_TIMEOUT(player.CurrentPosition() > 0.6, WaitMs);
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
}

// The cause is a piece of text the status must contain, not the whole message. Qt Test asks for
// these rows after initTestCase, so the server's address and the bound port are already known.
void TestMediaPlayer::badInputFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("playlistParser");
    QTest::addColumn<QString>("cause");

    QTest::newRow("missing file") << m_dir.filePath("nothere.wav") << false
                                  << "Cannot open file: No such file or directory";
    QTest::newRow("folder") << m_dir.filePath("folder") << false << "is a folder";
    // The same folder written as a file: address has to give the same cause as its plain path.
    QTest::newRow("file address of a folder")
        << QUrl::fromLocalFile(m_dir.filePath("folder")).toString() << false << "is a folder";
    QTest::newRow("file address of a missing file")
        << QUrl::fromLocalFile(m_dir.filePath("nothere.wav")).toString() << false
        << "Cannot open file: No such file or directory";
    QTest::newRow("empty file") << m_dir.filePath("empty.wav") << false
                                << "Unrecognized file format";
    QTest::newRow("random bytes named .wav")
        << m_dir.filePath("random.wav") << false << "Unrecognized file format";
    QTest::newRow("playlist") << m_dir.filePath("list.m3u") << false << "Unrecognized file format";
    QTest::newRow("playlist, parser on") << m_dir.filePath("list.m3u") << true << "playlist";
    QTest::newRow("unreachable address")
        << QStringLiteral("http://127.0.0.1:%1/x.wav").arg(m_refusing.localPort()) << false
        << "Cannot open address: Connection refused";
    QTest::newRow("address not found") << m_server.Url("/missing.wav").toString() << false << "404";
    QTest::newRow("other kind of address") << "fd://0" << false << "unsupported kind of address";
}

void TestMediaPlayer::badInputFails() {
    QFETCH(QString, name);
    QFETCH(bool, playlistParser);
    QFETCH(QString, cause);
    // An empty demuxer name lets libmpv's own playlist reader turn the list into other names.
    MediaPlayer player(nullptr, playlistParser ? EngineOptions{{"demuxer", ""}} : EngineOptions{});
    QSignalSpy errors(&player, &MediaPlayerControl::Error);
    QSignalSpy opened(&player, &MediaPlayerControl::OpenStateChanged);

    player.SetFileName(name);
    // The error may not be emitted from within SetFileName; it has to arrive later through the
    // event loop, even for names refused without opening anything.
    QVERIFY(errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, WaitMs);
    QVERIFY2(player.StatusText().contains(cause), qPrintable(player.StatusText()));
    QCOMPARE(player.FileName(), name);
    QCOMPARE(player.Duration(), 0.0);
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
    // Both courses are allowed: a name refused before opening causes no change of state, and one
    // that was tried must end at Closed.
    QVERIFY(opened.isEmpty() || opened.last().at(1).toInt() == MediaPlayer::Closed);
    // With no file open, Play must leave the player Stopped.
    player.Play();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));

    // The player stays usable, and nothing of the failed name turns up later.
    QVERIFY(Load(player, m_tone));
    QVERIFY(std::abs(player.Duration() - 10.0) <= 0.010);
    // The wait above ended at the first error; this second look, after another load, catches one
    // that came late or twice.
    QCOMPARE(errors.count(), 1);
    QVERIFY(player.StatusText().isEmpty());
}

void TestMediaPlayer::engineThatCannotStartFails() {
    // The engine does not know this option, which makes its start fail.
    MediaPlayer player(nullptr, {{"no-such-option", "1"}});
    QSignalSpy errors(&player, &MediaPlayerControl::Error);
    // Written while the engine is still starting, so refused once it has failed.
    player.SetFileName(m_tone);
    QTRY_VERIFY_WITH_TIMEOUT(player.StatusText().contains("could not start"), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, WaitMs);
    // With no engine running, these calls must be harmless and leave state and length as they
    // were.
    player.Play();
    player.SetCurrentPosition(1);
    player.SetRate(2);
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
    QCOMPARE(player.Duration(), 0.0);
}

void TestMediaPlayer::truncatedWavePlaysWhatIsThere() {
    // The header promises 10 s; the 3 s present are played and reported as the length.
    MediaPlayer player(nullptr, {{"ao-null-untimed", "yes"}});
    QSignalSpy errors(&player, &MediaPlayerControl::Error);
    QSignalSpy ends(&player, &MediaPlayerControl::EndOfStream);
    QVERIFY(Load(player, m_dir.filePath("truncated.wav")));
    // 48000 bytes present, at 2 bytes a sample and 8000 samples a second, make 3.0 s; the declared
    // 160000 would have made 10.
    QVERIFY(std::abs(player.Duration() - 3.0) <= 0.010);
    player.Play();
    QVERIFY(ends.wait(WaitMs));
    QCOMPARE(player.CurrentPosition(), player.Duration());
    QVERIFY(errors.isEmpty());
}

void TestMediaPlayer::servedWave_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::newRow("whole") << "/tone.wav" << int(MediaPlayer::ReachedEnd);
    QTest::newRow("redirected") << "/moved.wav" << int(MediaPlayer::ReachedEnd);
    // The length is still reported as 10 s in this row, but playing stops about halfway and gives
    // a different result code.
    QTest::newRow("connection cut midway") << "/cut.wav" << int(MediaPlayer::EndedEarly);
}

void TestMediaPlayer::servedWave() {
    QFETCH(QString, path);
    QFETCH(int, result);
    MediaPlayer player(nullptr, {{"ao-null-untimed", "yes"}});
    QSignalSpy errors(&player, &MediaPlayerControl::Error);
    QSignalSpy ends(&player, &MediaPlayerControl::EndOfStream);
    QVERIFY(Load(player, m_server.Url(path).toString()));
    QVERIFY(std::abs(player.Duration() - 10.0) <= 0.010);

    player.Play();
    QVERIFY(ends.wait(WaitMs));
    QCOMPARE(ends.last().at(0).toInt(), result);
    if (result == MediaPlayer::ReachedEnd) {
        QCOMPARE(player.CurrentPosition(), player.Duration());
        QVERIFY(player.StatusText().isEmpty());
    } else {
        // About 5 s arrive, so asking for at least 1 s short of the end leaves plenty of room.
        QVERIFY(player.CurrentPosition() < player.Duration() - 1);
        QVERIFY2(player.StatusText().contains("connection was cut"),
                 qPrintable(player.StatusText()));
    }
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Stopped));
    // A cut connection is told through the result of EndOfStream and the status text, not through
    // the Error signal.
    QVERIFY(errors.isEmpty());
}

void TestMediaPlayer::pitchKept_data() {
    QTest::addColumn<double>("rate");
    QTest::newRow("0.60") << 0.6;
    QTest::newRow("2.00") << 2.0;
}

void TestMediaPlayer::pitchKept() {
    QFETCH(double, rate);
    const QString output = m_dir.filePath(QStringLiteral("played-%1.wav").arg(rate));
    auto player = RecordingPlayer(output);
    // Set first: the file output takes 8 s of sound ahead while paused, at the speed of then.
    player->SetRate(rate);
    // Waits until the rate is in force before loading, because sound taken ahead at the old speed
    // would spoil the length measured below.
    QTRY_COMPARE_WITH_TIMEOUT(player->Rate(), rate, WaitMs);
    QVERIFY(Load(*player, m_tone));
    QSignalSpy ends(player.get(), &MediaPlayerControl::EndOfStream);
    player->Play();
    QVERIFY(ends.wait(WaitMs));
    player.reset();

    const Pcm pcm = ReadPcm(output);
    QVERIFY(pcm.sampleRate > 0);
    const double seconds = pcm.Seconds();
    // At rate 0.6 the 10 s last about 16.67 s, at 2.0 they last 5 s; the 5 % allowed are about
    // 0.83 s and 0.25 s.
    QVERIFY2(std::abs(seconds - 10.0 / rate) <= 0.05 * 10.0 / rate,
             qPrintable(QString::number(seconds)));
    const double fundamental = Fundamental(pcm);
    // If the speed changed the pitch, 440 Hz would become 264 or 880. The 3 % allowed are 13.2 Hz,
    // far from both.
    QVERIFY2(std::abs(fundamental - ToneHz) <= 0.03 * ToneHz,
             qPrintable(QString::number(fundamental)));
}

void TestMediaPlayer::missingAudioOutputIsNamed() {
    // Stored before the player is built, replacing the null output set by init().
    Store(PlayerOptions::AudioOutputKey, "alsa/plughw:CARD=NoSuchCard,DEV=0");
    MediaPlayer player;
    QSignalSpy errors(&player, &MediaPlayerControl::Error);
    // The file itself is fine: it loads, and playing it says what is missing.
    QVERIFY(Load(player, m_tone));
    // Polled, since the length may be known before the output has failed.
    QTRY_VERIFY_WITH_TIMEOUT(player.StatusText().startsWith("No audio output: "), WaitMs);
    QVERIFY2(player.StatusText().contains("alsa"), qPrintable(player.StatusText()));
    player.Play();
    QVERIFY(player.PlayState() != MediaPlayerControl::Playing);
    QVERIFY(player.StatusText().startsWith("No audio output: "));
    // A missing output is told in the status text alone; Error is not emitted, as the file could
    // be opened.
    QVERIFY(errors.isEmpty());

    // Choosing "null" in the options dialog applies at once and is stored.
    player.ShowDialog(MediaPlayerControl::OptionsDialog);
    // ShowDialog returns with the dialog still open, so the test can work on it as a child of the
    // player.
    auto* dialog = player.findChild<PlayerOptionsDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    auto* outputs = dialog->findChild<QComboBox*>("cmbAudioOutput");
    auto* volume = dialog->findChild<QSpinBox*>("spnVolume");
    QVERIFY(outputs && volume);
    QCOMPARE(dialog->findChild<QLabel*>("lblVolume")->buddy(), volume);
    // The first two entries are fixed, automatic and then null, so index 1 below picks null
    // whatever else the list holds.
    QCOMPARE(outputs->itemData(0).toString(), PlayerOptions::AutoOutput);
    QCOMPARE(outputs->itemData(1).toString(), PlayerOptions::NullOutput);
    // Further outputs are added some time after the dialog opens.
    QTRY_VERIFY_WITH_TIMEOUT(outputs->count() > 2, WaitMs);
    outputs->setCurrentIndex(1);
    volume->setValue(40);
    // Both values in one write of the settings file.
    FileReplacements writes(m_dir.filePath(QStringLiteral("config/Corvane Software.conf")));
    // The counter is created just before this call, so the earlier writes by Store are not in the
    // count.
    dialog->accept();
    QCOMPARE(writes.Count(), 1);
    QCOMPARE(Stored(PlayerOptions::AudioOutputKey), PlayerOptions::NullOutput);
    QCOMPARE(Stored(PlayerOptions::VolumeKey), QStringLiteral("40"));

    // The same player plays the file already loaded, with no new SetFileName, which shows that the
    // chosen output took effect in the running engine.
    player.Play();
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    QTRY_VERIFY_WITH_TIMEOUT(player.CurrentPosition() > 0.1, WaitMs);
    QCOMPARE(player.PlayState(), int(MediaPlayerControl::Playing));
    QVERIFY(!player.StatusText().startsWith("No audio output"));
}

// Each row stores two texts and names the two values expected back. They are judged separately: a
// bad output becomes "auto" while a good volume beside it is kept, and a volume that is not a
// whole number from 0 to 100 becomes 100.
void TestMediaPlayer::storedOptionsFallBack_data() {
    QTest::addColumn<QString>("volumeText");
    QTest::addColumn<QString>("outputText");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("output");
    QTest::newRow("valid") << "37"
                           << "null" << 37 << "null";
    QTest::newRow("a sound server") << "37"
                                    << "pulse" << 37 << "pulse";
    QTest::newRow("device of a driver")
        << "0"
        << "alsa/hw:CARD=PCH,DEV=0" << 0 << "alsa/hw:CARD=PCH,DEV=0";
    QTest::newRow("empty") << ""
                           << "" << 100 << "auto";
    QTest::newRow("words") << "loud"
                           << "two words" << 100 << "auto";
    // The output text has nothing before its slash, so it names no driver.
    QTest::newRow("above the range") << "101"
                                     << "/nodriver" << 100 << "auto";
    QTest::newRow("below the range") << "-1"
                                     << "alsa/\x01" << 100 << "auto";
    QTest::newRow("fraction") << "50.5"
                              << "bad\nname" << 100 << "auto";
    // These outputs write files, not sound.
    QTest::newRow("file output") << "50"
                                 << "pcm" << 50 << "auto";
    QTest::newRow("file output with a name") << "50"
                                             << "pcm/audiodump.wav" << 50 << "auto";
    QTest::newRow("a sound server's sink")
        << "5"
        << "pulse/alsa_output.pci-0000_00_1f.3.analog-stereo" << 5
        << "pulse/alsa_output.pci-0000_00_1f.3.analog-stereo";
    QTest::newRow("ALSA's default of a card") << "5"
                                              << "alsa/sysdefault:CARD=PCH" << 5
                                              << "alsa/sysdefault:CARD=PCH";
    // The first slash ends the driver name and the second begins the device path /dev/dsp1. The
    // last row has the same form with a path outside /dev and falls back.
    QTest::newRow("an OSS device") << "5"
                                   << "oss//dev/dsp1" << 5 << "oss//dev/dsp1";
    // ALSA's file plugin runs a pipe or writes raw audio to any path.
    QTest::newRow("ALSA file plugin running a command")
        << "5"
        << "alsa/file:'|touch /tmp/x'" << 5 << "auto";
    QTest::newRow("ALSA file plugin writing a path")
        << "5"
        << "alsa/file:/home/typist/memo.raw" << 5 << "auto";
    // The plugin is refused by its name, even where no path or command follows.
    QTest::newRow("ALSA file plugin, bare name") << "5"
                                                 << "alsa/file:out" << 5 << "auto";
    QTest::newRow("ALSA pipe") << "5"
                               << "alsa/pipe:cmd" << 5 << "auto";
    QTest::newRow("quotes in a sink") << "5"
                                      << "pulse/a'b" << 5 << "auto";
    QTest::newRow("OSS writing a file") << "5"
                                        << "oss//tmp/x" << 5 << "auto";
}

void TestMediaPlayer::storedOptionsFallBack() {
    QFETCH(QString, volumeText);
    QFETCH(QString, outputText);
    QFETCH(int, volume);
    QFETCH(QString, output);
    Store(PlayerOptions::VolumeKey, volumeText);
    Store(PlayerOptions::AudioOutputKey, outputText);
    const PlayerOptions options = PlayerOptions::Load();
    QCOMPARE(options.volume, volume);
    QCOMPARE(options.audioOutput, output);
    // The dialog starts from what was read.
    const PlayerOptionsDialog dialog(options);
    // An output that is not among the dialog's fixed entries, such as "pulse", must come back
    // unchanged, or accepting the dialog would replace the stored one.
    QCOMPARE(dialog.Options().volume, volume);
    QCOMPARE(dialog.Options().audioOutput, output);
}

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMediaPlayer)
#include "test_MediaPlayer.moc"
