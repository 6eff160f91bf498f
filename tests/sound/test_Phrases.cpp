#include "FakeMediaPlayer.h"
#include "PauseSkipper.h"
#include "Phrases.h"
#include "SoundFixtures.h"

#include <QTest>

// Phrases found in the peaks of generated recordings (lowest and highest sample per 10 ms, as
// the waveform keeps them), and the pauses cut while playing.
using namespace SoundFixtures;

namespace {

constexpr int SampleRate = 8000;
constexpr int PerBucket = SampleRate / 100;
constexpr double Bucket = 0.01;

struct Peaks {
    std::vector<qint16> mins;
    std::vector<qint16> maxs;
};

// Sound at the given spans of a recording of the length, over hiss of the given amplitude.
Peaks PeaksOf(const QList<Tone>& tones, double seconds, double hiss = 0) {
    std::vector<double> samples = Render(tones, seconds, SampleRate);
    PcmSignal::AddNoise(samples, hiss, 7);
    Peaks peaks;
    const auto total = qsizetype(samples.size());
    for (qsizetype first = 0; first < total; first += PerBucket) {
        const auto begin = samples.begin() + first;
        const auto [low, high] = std::minmax_element(begin, begin + qMin(qsizetype(PerBucket), total - first));
        peaks.mins.push_back(qint16(std::lround(*low * 32767)));
        peaks.maxs.push_back(qint16(std::lround(*high * 32767)));
    }
    return peaks;
}

// The recording of the tests: sound at 0.5-2.0 s, 3.0-5.5 s and 7.0-9.0 s of 10 s.
QList<Tone> Speech(double amplitude = 0.5) {
    return {{300, amplitude, 0.5, 2.0}, {300, amplitude, 3.0, 5.5}, {300, amplitude, 7.0, 9.0}};
}

PhraseMap Map(const Peaks& peaks, double minPause = 0.5) {
    return PhraseMap::Find(peaks.mins, peaks.maxs, Bucket, minPause);
}

} // namespace

Q_DECLARE_METATYPE(QList<Tone>)

class TestPhrases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void starts_data();
    void starts();
    void moves_data();
    void moves();
    void nothingToFind();
    void skipPauses_data();
    void skipPauses();
};

void TestPhrases::starts_data() {
    QTest::addColumn<QList<Tone>>("tones");
    QTest::addColumn<double>("hiss");
    QTest::addColumn<double>("minPause");
    QTest::addColumn<QList<double>>("starts");
    const QList<double> three{0.5, 3.0, 7.0};
    QTest::newRow("silence between") << Speech() << 0.0 << 0.5 << three;
    QTest::newRow("quiet recording") << Speech(0.02) << 0.0 << 0.5 << three;
    QTest::newRow("under hiss") << Speech() << 0.03 << 0.5 << three;
    QTest::newRow("pauses shorter than the set length") << Speech() << 0.0 << 1.2
                                                        << QList<double>{0.5, 7.0};
    QTest::newRow("a short gap within a phrase")
        << QList<Tone>{{300, 0.5, 0.5, 2.0}, {300, 0.5, 2.3, 4.0}, {300, 0.5, 6.0, 8.0}} << 0.0
        << 0.5 << QList<double>{0.5, 6.0};
    QTest::newRow("sound from the first moment")
        << QList<Tone>{{300, 0.5, 0.0, 2.0}, {300, 0.5, 3.0, 5.0}} << 0.0 << 0.5
        << QList<double>{0.0, 3.0};
}

void TestPhrases::starts() {
    QFETCH(QList<Tone>, tones);
    QFETCH(double, hiss);
    QFETCH(double, minPause);
    QFETCH(QList<double>, starts);
    const PhraseMap map = Map(PeaksOf(tones, 10, hiss), minPause);
    QCOMPARE(qsizetype(map.Starts().size()), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i)
        QVERIFY2(std::abs(map.Starts()[std::size_t(i)] - starts[i]) <= 0.1,
                 qPrintable(QString::number(map.Starts()[std::size_t(i)])));
    QCOMPARE(qsizetype(map.Pauses().size()), starts.size() - 1);
}

void TestPhrases::moves_data() {
    QTest::addColumn<bool>("next");
    QTest::addColumn<double>("from");
    // -1: nothing to go to.
    QTest::addColumn<double>("to");
    QTest::newRow("next from within the first") << true << 0.6 << 3.0;
    QTest::newRow("next from a phrase's start") << true << 3.0 << 7.0;
    QTest::newRow("next from a pause") << true << 6.0 << 7.0;
    QTest::newRow("next from the last") << true << 8.0 << -1.0;
    QTest::newRow("previous within 1 s of the start") << false << 7.2 << 3.0;
    QTest::newRow("previous later in the phrase") << false << 8.5 << 7.0;
    QTest::newRow("previous from a pause") << false << 6.0 << 3.0;
    QTest::newRow("previous near the first phrase's start") << false << 0.7 << 0.0;
    QTest::newRow("previous before the first phrase") << false << 0.2 << 0.0;
}

void TestPhrases::moves() {
    QFETCH(bool, next);
    QFETCH(double, from);
    QFETCH(double, to);
    const PhraseMap map = Map(PeaksOf(Speech(), 10));
    const std::optional<double> target = next ? map.Next(from) : map.Previous(from);
    if (to < 0) {
        QVERIFY(!target);
        return;
    }
    QVERIFY(target);
    QVERIFY2(std::abs(*target - to) <= 0.1, qPrintable(QString::number(*target)));
}

void TestPhrases::nothingToFind() {
    const PhraseMap silent = Map(PeaksOf({}, 5));
    QVERIFY(silent.Starts().empty());
    QVERIFY(!silent.Next(0));
    QCOMPARE(silent.Previous(3), 0.0);
    QVERIFY(PhraseMap::Find({}, {}, Bucket, 0.5).Starts().empty());
    const Peaks peaks = PeaksOf(Speech(), 10);
    QVERIFY(PhraseMap::Find(peaks.mins, peaks.maxs, 0, 0.5).Starts().empty());
}

void TestPhrases::skipPauses_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("heardPause");
    QTest::newRow("on: each pause cut to 0.3 s") << true << PauseSkipper::KeptPause;
    QTest::newRow("off: pauses kept") << false << 1.5;
}

// Plays the recording through in ticks; the longest time heard in one pause.
void TestPhrases::skipPauses() {
    QFETCH(bool, enabled);
    QFETCH(double, heardPause);
    FakeMediaPlayer player;
    player.duration = 10;
    player.playState = MediaPlayerControl::Playing;
    PauseSkipper skipper(player);
    skipper.SetPhrases(Map(PeaksOf(Speech(), 10)));
    skipper.SetEnabled(enabled);
    constexpr double Tick = 0.02;
    double quiet = 0;
    double longestQuiet = 0;
    while (player.position < 9.0) {
        const bool inPause = (player.position >= 2.0 && player.position < 3.0) ||
                             (player.position >= 5.5 && player.position < 7.0);
        quiet = inPause ? quiet + Tick : 0;
        longestQuiet = std::max(longestQuiet, quiet);
        player.position += Tick;
        skipper.Check();
    }
    QVERIFY2(std::abs(longestQuiet - heardPause) <= 2 * Tick,
             qPrintable(QString::number(longestQuiet)));
}

QTEST_MAIN(TestPhrases)
#include "test_Phrases.moc"
