#include "AlignSource.h"
#include "FakeMediaPlayer.h"
#include "SentencePlayer.h"

#include <QTest>

namespace {

// Records what was asked; the test answers by emitting the signals.
class FakeAligner : public AlignSource {
public:
    struct Request {
        QString fileName;
        double start = 0;
        double end = 0;
        double near = 0;
        QString sentence;
    };
    QList<Request> requests;
    int stops = 0;

    void Find(const QString& fileName, double windowStart, double windowEnd, double near,
              const QString& sentence) override {
        requests.append({fileName, windowStart, windowEnd, near, sentence});
    }
    void Stop() override { ++stops; }
};

} // namespace

class TestSentencePlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window searched: before and after the position in a long file, the whole of a short
    // one, not before the start; near the position first.
    void windowAroundThePosition_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("long file") << 600.0 << 3600.0 << 510.0 << 630.0;
        QTest::newRow("near the start") << 30.0 << 3600.0 << 0.0 << 60.0;
        QTest::newRow("short file") << 30.0 << 100.0 << 0.0 << 100.0;
        QTest::newRow("length not known") << 30.0 << 0.0 << 0.0 << 60.0;
    }
    void windowAroundThePosition() {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(double, start);
        QFETCH(double, end);
        FakeMediaPlayer player;
        player.fileName = QStringLiteral("/d/memo.wav");
        player.position = position;
        player.duration = duration;
        FakeAligner aligner;
        SentencePlayer sentences(player, aligner);
        sentences.PlayFrom(QStringLiteral("The patient is well."), [](const QString&) {});
        QCOMPARE(aligner.requests.size(), 1);
        QCOMPARE(aligner.requests[0].fileName, QStringLiteral("/d/memo.wav"));
        QCOMPARE(aligner.requests[0].start, start);
        QCOMPARE(aligner.requests[0].end, end);
        QCOMPARE(aligner.requests[0].near, position);
        QCOMPARE(aligner.requests[0].sentence, QStringLiteral("The patient is well."));
    }

    // Found: the player goes there and plays, and the request is done; refused: the reason, and
    // the player stays; a newer request ends the older with a refusal.
    void answers() {
        FakeMediaPlayer player;
        player.fileName = QStringLiteral("/d/memo.wav");
        player.duration = 3600;
        player.position = 600;
        FakeAligner aligner;
        SentencePlayer sentences(player, aligner);
        QStringList problems;
        const auto done = [&problems](const QString& problem) { problems << problem; };

        sentences.PlayFrom(QStringLiteral("First."), done);
        Q_EMIT aligner.Found(512.5, 0.8, {});
        QCOMPARE(problems, QStringList{QString()});
        QCOMPARE(player.commands, (QStringList{"SetCurrentPosition 512.5", "Play"}));

        player.commands.clear();
        sentences.PlayFrom(QStringLiteral("Second."), done);
        Q_EMIT aligner.Refused(QStringLiteral("not clearly spoken"));
        QCOMPARE(problems.last(), QStringLiteral("not clearly spoken"));
        QVERIFY(player.commands.isEmpty());

        sentences.PlayFrom(QStringLiteral("Third."), done);
        sentences.PlayFrom(QStringLiteral("Fourth."), done);
        QCOMPARE(aligner.stops, 1);
        QCOMPARE(problems.size(), 3);
        QVERIFY(problems.last().contains(QStringLiteral("newer")));
        Q_EMIT aligner.Found(10, 0.9, {});
        QCOMPARE(problems.size(), 4);
        QCOMPARE(problems.last(), QString());
    }

    // Nothing to search: refused at once, the aligner not asked.
    void refusedAtOnce_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("nothing loaded") << ""
                                        << "A sentence.";
        QTest::newRow("web address") << "https://example.org/memo.mp3"
                                     << "A sentence.";
        QTest::newRow("no sentence") << "/d/memo.wav"
                                     << "  ";
    }
    void refusedAtOnce() {
        QFETCH(QString, fileName);
        QFETCH(QString, sentence);
        FakeMediaPlayer player;
        player.fileName = fileName;
        FakeAligner aligner;
        SentencePlayer sentences(player, aligner);
        QString problem;
        sentences.PlayFrom(sentence, [&problem](const QString& text) { problem = text; });
        QVERIFY(!problem.isEmpty());
        QVERIFY(aligner.requests.isEmpty());
    }
};

QTEST_MAIN(TestSentencePlayer)
#include "test_SentencePlayer.moc"
