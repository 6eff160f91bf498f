#include "Clarity.h"
#include "FakeMediaPlayer.h"
#include "SettingsSchema.h"
#include "SoundActions.h"
#include "SoundOptions.h"
#include "SoundSettings.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The Sound capability's actions on a player that plays nothing, with its settings in a settings
// file of the test's own.
namespace {

using StoredSettings::Store;
using StoredSettings::Stored;

// The tests' recording: sound at 0.5-2.0 s, 3.0-5.5 s and 7.0-9.0 s of 10 s, as 10 ms peaks.
void Peaks(std::vector<qint16>& mins, std::vector<qint16>& maxs) {
    for (int bucket = 0; bucket < 1000; ++bucket) {
        const double t = bucket / 100.0;
        const bool sound = (t >= 0.5 && t < 2.0) || (t >= 3.0 && t < 5.5) || (t >= 7.0 && t < 9.0);
        mins.push_back(sound ? -10000 : 0);
        maxs.push_back(sound ? 10000 : 0);
    }
}

} // namespace

class TestSoundActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void storedValues_data();
    void storedValues();
    void storedOptionsApplyAtStart();
    void switchesApplyAndStore();
    void boostSteps();
    void phrasesWaitForPeaks_data();
    void phrasesWaitForPeaks();
    void phraseMoves();
    void phrasePauseFindsPhrasesAgain();
    void marks();
    void goTo();

private:
    QTemporaryDir m_config;
    const StoredSettings::OwnFile m_settings{m_config.filePath("Corvane Software.conf")};
};

void TestSoundActions::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_config.isValid());
}

void TestSoundActions::init() {
    QFile::remove(m_config.filePath("Corvane Software.conf"));
}

void TestSoundActions::storedValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The options' value as read back, as its stored text.
    QTest::addColumn<QString>("loaded");
    QTest::newRow("switch on") << SoundSettings::SpeechBand.name.toString() << "1" << "1";
    QTest::newRow("switch: garbage is off") << SoundSettings::NoiseReduction.name.toString() << "yes" << "0";
    QTest::newRow("switch with blanks") << SoundSettings::LevelVoices.name.toString() << " 1 " << "1";
    QTest::newRow("boost") << SoundSettings::VolumeBoost.name.toString() << "250" << "250";
    QTest::newRow("boost below range") << SoundSettings::VolumeBoost.name.toString() << "99" << "100";
    QTest::newRow("boost above range") << SoundSettings::VolumeBoost.name.toString() << "301" << "100";
    QTest::newRow("boost with a point") << SoundSettings::VolumeBoost.name.toString() << "150.5" << "100";
    QTest::newRow("boost with a sign")
        << SoundSettings::VolumeBoost.name.toString() << "+150" << "100";
    QTest::newRow("channel") << SoundSettings::SoundChannel.name.toString() << "right" << "right";
    QTest::newRow("channel: other case") << SoundSettings::SoundChannel.name.toString() << "Left" << "both";
    QTest::newRow("loop seconds") << SoundSettings::LoopSeconds.name.toString() << "12" << "12";
    QTest::newRow("loop seconds: 0") << SoundSettings::LoopSeconds.name.toString() << "0" << "5";
    QTest::newRow("loop seconds: huge") << SoundSettings::LoopSeconds.name.toString() << "99999999999" << "5";
    QTest::newRow("phrase pause, rounded to tenths") << SoundSettings::PhrasePause.name.toString() << "0.84"
                                                     << "0.8";
    QTest::newRow("phrase pause: comma") << SoundSettings::PhrasePause.name.toString() << "0,8" << "0.5";
    QTest::newRow("phrase pause: too short") << SoundSettings::PhrasePause.name.toString() << "0.1" << "0.5";
    QTest::newRow("phrase pause: not a number") << SoundSettings::PhrasePause.name.toString() << "nan" << "0.5";
    QTest::newRow("skip pauses") << SoundSettings::SkipPauses.name.toString() << "1" << "1";
}

// Each value read back after storing it by hand, then written back by Save as read.
void TestSoundActions::storedValues() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, loaded);
    Store(key, value);
    QVERIFY(SoundOptions::Load().Save());
    QCOMPARE(Stored(key), loaded);
}

void TestSoundActions::storedOptionsApplyAtStart() {
    Store(SoundSettings::SpeechBand.name.toString(), "1");
    Store(SoundSettings::SoundChannel.name.toString(), "left");
    FakeMediaPlayer player;
    SoundActions sound(player);
    ClaritySwitches expected;
    expected.speechBand = true;
    expected.channel = ClaritySwitches::Channel::Left;
    QCOMPARE(player.audioFilters, Clarity::AudioFilters(expected));
}

void TestSoundActions::switchesApplyAndStore() {
    FakeMediaPlayer player;
    SoundActions sound(player);
    QSignalSpy changes(&sound, &SoundActions::OptionsChanged);
    QSignalSpy notices(&sound, &SoundActions::Notice);
    player.commands.clear();
    sound.ToggleSpeechBand();
    sound.SetChannel(ClaritySwitches::Channel::Mono);
    ClaritySwitches expected;
    expected.speechBand = true;
    expected.channel = ClaritySwitches::Channel::Mono;
    QCOMPARE(player.audioFilters, Clarity::AudioFilters(expected));
    QCOMPARE(player.commands.size(), 2);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(notices.last().at(0).toString(), "Channels mixed to mono");
    QCOMPARE(Stored(SoundSettings::SpeechBand.name.toString()), "1");
    QCOMPARE(Stored(SoundSettings::SoundChannel.name.toString()), "mono");
    // Options that do not change the sound leave the player's filters alone.
    SoundOptions options = sound.Options();
    options.loopSeconds = 9;
    sound.SetOptions(options);
    QCOMPARE(player.commands.size(), 2);
    QCOMPARE(Stored(SoundSettings::LoopSeconds.name.toString()), "9");
}

void TestSoundActions::boostSteps() {
    Store(SoundSettings::VolumeBoost.name.toString(), "170");
    FakeMediaPlayer player;
    SoundActions sound(player);
    QList<int> steps;
    for (int i = 0; i < 4; ++i) {
        sound.NextBoost();
        steps << sound.Options().clarity.boostPercent;
    }
    QCOMPARE(steps, QList<int>({200, 300, 100, 150}));
}

// Without peaks the phrases ask for them, except for a stream, which has none, and with nothing
// loaded; no move either way.
void TestSoundActions::phrasesWaitForPeaks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QString>("notice");
    QTest::newRow("file") << "/d/memo.wav" << 2
                          << "The phrases are not known yet: the waveform is being read";
    QTest::newRow("stream") << "https://host/memo.mp3" << 0
                            << "A stream has no phrases: its waveform is not read";
    QTest::newRow("nothing loaded") << "" << 0 << "";
}

void TestSoundActions::phrasesWaitForPeaks() {
    QFETCH(QString, name);
    QFETCH(int, wanted);
    QFETCH(QString, notice);
    FakeMediaPlayer player;
    player.fileName = name;
    player.duration = 10;
    SoundActions sound(player);
    QSignalSpy wants(&sound, &SoundActions::PeaksWanted);
    QSignalSpy notices(&sound, &SoundActions::Notice);
    player.commands.clear();
    sound.NextPhrase();
    sound.PreviousPhrase();
    QCOMPARE(wants.count(), wanted);
    QCOMPARE(notices.isEmpty() ? QString() : notices.last().at(0).toString(), notice);
    QVERIFY(player.commands.isEmpty());
}

void TestSoundActions::phraseMoves() {
    FakeMediaPlayer player;
    player.duration = 10;
    SoundActions sound(player);
    std::vector<qint16> mins;
    std::vector<qint16> maxs;
    Peaks(mins, maxs);
    sound.SetPeaks(mins, maxs, 0.01);
    QSignalSpy notices(&sound, &SoundActions::Notice);
    player.position = 0.6;
    sound.NextPhrase();
    QCOMPARE(player.position, 3.0);
    sound.NextPhrase();
    QCOMPARE(player.position, 7.0);
    sound.NextPhrase();
    QCOMPARE(player.position, 7.0);
    QCOMPARE(notices.last().at(0).toString(), "No further phrase");
    player.position = 7.2;
    sound.PreviousPhrase();
    QCOMPARE(player.position, 3.0);
}

// A longer phrase pause merges phrases: the map is found again from the same peaks.
void TestSoundActions::phrasePauseFindsPhrasesAgain() {
    FakeMediaPlayer player;
    SoundActions sound(player);
    std::vector<qint16> mins;
    std::vector<qint16> maxs;
    Peaks(mins, maxs);
    sound.SetPeaks(mins, maxs, 0.01);
    SoundOptions options = sound.Options();
    options.phrasePause = 1.2;
    sound.SetOptions(options);
    player.position = 0.6;
    sound.NextPhrase();
    QCOMPARE(player.position, 7.0);
}

void TestSoundActions::marks() {
    FakeMediaPlayer player;
    player.duration = 10;
    SoundActions sound(player);
    QSignalSpy notices(&sound, &SoundActions::Notice);
    QSignalSpy loops(&sound, &SoundActions::LoopChanged);
    sound.MarkB();
    QCOMPARE(notices.last().at(0).toString(), "Mark A first");
    player.position = 2;
    sound.MarkA();
    QCOMPARE(notices.last().at(0).toString(), "A marked at 0:02.0");
    player.position = 4.25;
    sound.MarkB();
    QCOMPARE(notices.last().at(0).toString(), "Looping 0:02.0 to 0:04.3");
    QCOMPARE(loops.count(), 2);
    QVERIFY(sound.Loops().ShadedSpan());
}

void TestSoundActions::goTo() {
    FakeMediaPlayer player;
    player.duration = 100;
    player.position = 50;
    SoundActions sound(player);
    sound.GoTo({-5, true});
    QCOMPARE(player.position, 45.0);
    sound.GoTo({150, false});
    QCOMPARE(player.position, 100.0);
}

QTEST_MAIN(TestSoundActions)
#include "test_SoundActions.moc"
