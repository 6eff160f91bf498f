/*
 * Checks the real program from end to end: where it finds known sentences, what it skips, and why
 * it refuses. Before the first test, initTestCase joins the recordings and writes three audio
 * files into a temporary folder, keeping the true start of each sentence in joined_. The tests
 * then send single requests through Ask, which turns the client's signals into one Answer, and
 * compare the time found with the known one.
 */
#include "AlignProcess.h"
#include "JoinedClips.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <optional>

// auralis-align through its client, with the real recogniser and its Debian model, on a
// dictation joined from recordings with known transcripts (JoinedClips.h), as a 16 kHz mono
// WAVE file and as a 44.1 kHz stereo FLAC file (resampled and mixed down by the tool).
class TestAlign : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Filled once by initTestCase and only read afterwards; length_ is its duration in seconds.
    JoinedClips::Joined joined_;
    double length_ = 0;

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // When found is set, reason is empty; otherwise only reason carries anything.
    struct Answer {
        bool found = false;
        double start = 0;
        QStringList skipped;
        QString reason;
    };

    // Runs one request to its answer (each takes a few seconds); near: the middle of the window
    // unless given.
    static Answer Ask(const QString& file, double from, double to, const QString& sentence,
                      std::optional<double> near = std::nullopt) {
        // Each request gets a client of its own, so no process started for an earlier request can
        // serve it. ALIGN_PROGRAM must be defined by the build as the program's path.
        AlignProcess finder(QStringLiteral(ALIGN_PROGRAM));
        QSignalSpy founds(&finder, &AlignSource::Found);
        QSignalSpy refusals(&finder, &AlignSource::Refused);
        finder.Find(file, from, to, near.value_or((from + to) / 2), sentence);
        // Waits up to 100 seconds for either signal. Running out of time gives a reason of its
        // own, so a hang can be told from a refusal.
        if (!QTest::qWaitFor([&] { return founds.count() + refusals.count() > 0; }, 100000))
            return {false, 0, {}, QStringLiteral("no answer")};
        if (!founds.isEmpty())
            return {true, founds.front().at(0).toDouble(), founds.front().at(2).toStringList(), {}};
        return {false, 0, {}, refusals.front().at(0).toString()};
    }

private Q_SLOTS:
    // If a check fails here, Qt Test runs none of the test functions, so they can rely on the
    // files and on joined_.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        const std::optional<JoinedClips::Joined> joined = JoinedClips::Join();
        QVERIFY2(joined, "the recordings of pocketsphinx-testdata cannot be read with sox");
        joined_ = *joined;
        length_ = double(joined_.samples.size()) / JoinedClips::SampleRate;
        QVERIFY(
            PcmWave::Write(Path(QStringLiteral("joined.wav")), JoinedClips::Wave(joined_.samples)));
        // The dictation twice in a row: whatever is spoken at time t is spoken again at t +
        // length_.
        std::vector<std::int16_t> twice = joined_.samples;
        twice.insert(twice.end(), joined_.samples.begin(), joined_.samples.end());
        QVERIFY(PcmWave::Write(Path(QStringLiteral("twice.wav")), JoinedClips::Wave(twice)));
        // The -G option makes sox lower the level where resampling would clip. Any result but 0
        // fails, including the negative ones execute gives when sox cannot be started or crashes.
        QCOMPARE(
            QProcess::execute(QStringLiteral("sox"),
                              {QStringLiteral("-G"), Path(QStringLiteral("joined.wav")),
                               QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                               QStringLiteral("2"), Path(QStringLiteral("joined.flac"))}),
            0);
    }

    // Where each sentence is found: clip is the index into JoinedClips::Clips() of the clip that
    // speaks it, -1 for a sentence not spoken within the window. from and to: the window, to -1
    // for the whole file.
    void Finds_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("clip");
        QTest::addColumn<QStringList>("skipped");
        const auto& clips = JoinedClips::Clips();
        for (const int clip : {0, 1, 3, 5, 8})
            QTest::addRow("whole file, clip %d", clip)
                << "joined.wav" << 0.0 << -1.0 << QString::fromUtf8(clips[clip].sentence) << clip
                << QStringList{};
        // Here from and to are relative to the start of the clip's speech: a clip spoken at 40 s
        // is searched for from 32 to 52 s.
        for (const int clip : {2, 4, 6})
            QTest::addRow("FLAC, a window around clip %d", clip)
                << "joined.flac" << -8.0 << 12.0 << QString::fromUtf8(clips[clip].sentence) << clip
                << QStringList{};
        // The unknown word is left out of the search and reported in lower case, while the rest of
        // the sentence is still found.
        QTest::newRow("a word the dictionary lacks")
            << "joined.wav" << 0.0 << -1.0 << "He was not an ill-disposed young Xyzzy man." << 1
            << QStringList{"xyzzy"};
        QTest::newRow("the first half of a sentence")
            << "joined.wav" << 0.0 << -1.0 << "Had he married a more amiable woman" << 3
            << QStringList{};
        QTest::newRow("never spoken")
            << "joined.wav" << 0.0 << -1.0 << "The quick brown fox jumps over the lazy dog." << -1
            << QStringList{};
        QTest::newRow("never spoken, short")
            << "joined.flac" << 0.0 << -1.0 << "She sells sea shells." << -1 << QStringList{};
        // Kept by the search beside "Seven of clubs", and refused for its low score.
        QTest::newRow("never spoken, near another card")
            << "joined.wav" << 0.0 << -1.0 << "Five of clubs." << -1 << QStringList{};
        // The sentence is in the file, but a match that lies before the window must not be
        // reported.
        QTest::newRow("spoken before the window")
            << "joined.wav" << 20.0 << -1.0 << QString::fromUtf8(clips[1].sentence) << -1
            << QStringList{};
    }
    void Finds() {
        QFETCH(QString, file);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, sentence);
        QFETCH(int, clip);
        QFETCH(QStringList, skipped);
        // A window given around a clip is taken relative to where its speech begins.
        const double around = clip >= 0 && to > 0 ? joined_.spoken[clip].start : 0;
        // The lower bound is kept from going below 0 for clips near the start. For the whole file
        // the window ends a second past the last sample, so nothing at the end is cut off.
        const Answer answer = Ask(Path(file), std::max(0.0, around + from),
                                  to < 0 ? length_ + 1 : around + to, sentence);
        if (clip < 0) {
            QVERIFY2(!answer.found, qPrintable(QStringLiteral("found at %1").arg(answer.start)));
            QCOMPARE(answer.reason,
                     QStringLiteral("The sentence was not found near this position."));
            return;
        }
        QVERIFY2(answer.found, qPrintable(answer.reason));
        const double expected = joined_.spoken[clip].start;
        // Half a second either way is accepted, since the expected time is itself an estimate
        // taken from the loudness of the recording.
        QVERIFY2(std::abs(answer.start - expected) <= 0.5,
                 qPrintable(
                     QStringLiteral("found at %1, spoken at %2").arg(answer.start).arg(expected)));
        QCOMPARE(answer.skipped, skipped);
    }

    // A sentence spoken twice in the window is found where it is spoken nearest before the
    // position, whichever of the two fits better.
    void NearestOfTwo_data() {
        QTest::addColumn<int>("copy");
        QTest::newRow("the first") << 0;
        QTest::newRow("the second") << 1;
    }
    void NearestOfTwo() {
        QFETCH(int, copy);
        // The second copy of a sentence starts exactly one dictation later.
        const double spoken = joined_.spoken[1].start + copy * length_;
        // The position is 8 s after the wanted copy. For the first copy, the other one still lies
        // ahead: Join's ten pauses of a second alone make length_ more than 8. For the second,
        // both lie before the position and the later is nearer.
        const Answer answer = Ask(Path(QStringLiteral("twice.wav")), 0, 2 * length_ + 1,
                                  QString::fromUtf8(JoinedClips::Clips()[1].sentence), spoken + 8);
        QVERIFY2(answer.found, qPrintable(answer.reason));
        QVERIFY2(
            std::abs(answer.start - spoken) <= 0.5,
            qPrintable(QStringLiteral("found at %1, spoken at %2").arg(answer.start).arg(spoken)));
    }

    // A null QByteArray means that no file is written, while QByteArray("") is empty but not null
    // and gives a file of 0 bytes.
    void RefusesFilesItCannotRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.wav" << QByteArray() << "No such file or directory";
        QTest::newRow("empty") << "empty.wav" << QByteArray("") << "Cannot read";
        QTest::newRow("not audio") << "notes.mp3" << QByteArray(4000, 'x') << "Cannot read";
        QTest::newRow("a header and no audio")
            << "header.wav" << PcmWave::Header(0, {JoinedClips::SampleRate}) << "Cannot read";
    }
    void RefusesFilesItCannotRead() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Must be isNull, not isEmpty, or the "empty" row would turn into a second missing file.
        if (!content.isNull())
            QVERIFY(PcmWave::Write(Path(name), content));
        const Answer answer = Ask(Path(name), 0, 60, QStringLiteral("He was not an ill man."));
        QVERIFY(!answer.found);
        // The reason has to name the file with its full path as well as the cause.
        QVERIFY2(answer.reason.contains(reason) && answer.reason.contains(Path(name)),
                 qPrintable(answer.reason));
    }

    // Neither word is in the dictionary and the signs are no words, so nothing is left to search
    // for. The reason lists the words in lower case, in the order typed.
    void RefusesSentencesWithoutKnownWords() {
        const Answer answer =
            Ask(Path(QStringLiteral("joined.wav")), 0, 60, QStringLiteral("Xyzzy \u2014 plugh!"));
        QCOMPARE(answer.reason,
                 QStringLiteral("The sentence is too short to find without the words the speech "
                                "recogniser does not know (xyzzy, plugh)."));
    }
};

// Needs an event loop for the client's signals but no display.
QTEST_GUILESS_MAIN(TestAlign)
#include "test_align.moc"
