#include "FakeMediaPlayer.h"
#include "PeaksSource.h"
#include "WaveformView.h"

#include <QTest>
#include <QWheelEvent>

namespace {

// Records the requests; the test sends the answers.
class FakePeaksSource : public PeaksSource {
public:
    QStringList requests;
    void Request(const QString& fileName) override { requests << fileName; }
};

// Twenty seconds at 8000 samples/s, 80 samples a bucket.
WaveformPeaks TwentySeconds() {
    WaveformPeaks peaks;
    peaks.sampleRate = 8000;
    peaks.samplesPerPixel = 80;
    peaks.mins.assign(2000, -1000);
    peaks.maxs.assign(2000, 1000);
    return peaks;
}

// The seconds of the player's last seek, or -1 when it had none.
double LastSeek(const FakeMediaPlayer& player) {
    for (qsizetype i = player.commands.size() - 1; i >= 0; --i)
        if (player.commands.at(i).startsWith(QStringLiteral("SetCurrentPosition ")))
            return player.commands.at(i).section(QLatin1Char(' '), 1).toDouble();
    return -1;
}

} // namespace

class TestWaveformView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new file drops the earlier request; a stream gets no waveform; a file: address is the
    // local file's.
    void requestsFollowTheFile() {
        FakeMediaPlayer player;
        FakePeaksSource source;
        WaveformView view(player, source);
        view.ShowFile(QStringLiteral("/d/a.wav"));
        view.ShowFile(QStringLiteral("https://host/a.wav"));
        QVERIFY(view.Message().contains(QStringLiteral("stream")));
        view.ShowFile(QStringLiteral("FILE:///d/c%20d.wav"));
        view.ShowFile(QStringLiteral("/d/b.wav"));
        QCOMPARE(source.requests, (QStringList{"/d/a.wav", "", "/d/c d.wav", "/d/b.wav"}));
        Q_EMIT source.Failed(QStringLiteral("the file is empty"));
        QCOMPARE(view.Message(), QStringLiteral("No waveform: the file is empty"));
        Q_EMIT source.Ready(TwentySeconds());
        QVERIFY(view.Message().isEmpty());
    }

    // The peaks wanted again (by the phrases) are read again only after a failed read of a
    // local file; a read under way or done is left alone.
    void readAgainOnlyAfterAFailure() {
        FakeMediaPlayer player;
        FakePeaksSource source;
        WaveformView view(player, source);
        view.ShowFile(QStringLiteral("/d/a.wav"));
        view.ReadAgainIfFailed();
        Q_EMIT source.Failed(QStringLiteral("the disk did not answer"));
        view.ReadAgainIfFailed();
        QCOMPARE(view.Message(), QStringLiteral("Reading the waveform..."));
        view.ReadAgainIfFailed();
        Q_EMIT source.Ready(TwentySeconds());
        view.ReadAgainIfFailed();
        view.ShowFile(QStringLiteral("https://host/a.wav"));
        Q_EMIT source.Failed(QStringLiteral("no file"));
        view.ReadAgainIfFailed();
        QCOMPARE(source.requests, (QStringList{"/d/a.wav", "/d/a.wav", ""}));
    }

    // The loop's span is shaded in the overview (the whole file) and in the detail view (its
    // page), and nowhere else; clearing it takes the shade away.
    void loopSpanShaded() {
        FakeMediaPlayer player;
        player.duration = 20;
        FakePeaksSource source;
        WaveformView view(player, source);
        view.resize(401, 120);
        view.ShowFile(QStringLiteral("/d/a.wav"));
        Q_EMIT source.Ready(TwentySeconds());
        // Columns of 7.5 s and 15 s in the overview, of 7.5 s and 2.5 s on the detail view's
        // first page of 10 s; rows near the top of each, away from the peaks and the playhead.
        const QPoint overviewIn(150, 2), overviewOut(300, 2);
        const QPoint detailIn(300, 40), detailOut(100, 40);
        const auto colours = [&view](const QList<QPoint>& points) {
            const QImage image = view.grab().toImage();
            QList<QRgb> found;
            for (const QPoint& point : points)
                found << image.pixel(point);
            return found;
        };
        const QList<QRgb> plain = colours({overviewIn, overviewOut, detailIn, detailOut});
        QCOMPARE(plain[0], plain[1]);
        QCOMPARE(plain[2], plain[3]);

        view.SetShadedSpan(std::pair(5.0, 10.0));
        const QList<QRgb> shaded = colours({overviewIn, overviewOut, detailIn, detailOut});
        QVERIFY(shaded[0] != plain[0]);
        QCOMPARE(shaded[1], plain[1]);
        QVERIFY(shaded[2] != plain[2]);
        QCOMPARE(shaded[3], plain[3]);

        view.SetShadedSpan(std::nullopt);
        QCOMPARE(colours({overviewIn, overviewOut, detailIn, detailOut}), plain);
    }

    // A click seeks to the time under the mouse: the whole file across the overview, the
    // detail view's page across the detail view.
    void clickSeeks_data() {
        QTest::addColumn<bool>("partial");
        QTest::addColumn<bool>("overview");
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("expected");
        QTest::newRow("overview, a quarter") << false << true << 0.25 << 0.0 << 5.0;
        QTest::newRow("overview, the end") << false << true << 1.0 << 0.0 << 20.0;
        QTest::newRow("detail, the middle of the first page")
            << false << false << 0.5 << 0.0 << 5.0;
        QTest::newRow("detail, the start of the second page")
            << false << false << 0.0 << 12.0 << 9.0;
        // While the rest is still being read.
        QTest::newRow("partial peaks, overview") << true << true << 0.25 << 0.0 << 5.0;
    }
    void clickSeeks() {
        QFETCH(bool, partial);
        QFETCH(bool, overview);
        QFETCH(double, share);
        QFETCH(double, position);
        QFETCH(double, expected);
        FakeMediaPlayer player;
        player.duration = 20;
        player.position = position;
        FakePeaksSource source;
        WaveformView view(player, source);
        view.resize(401, 100);
        view.ShowFile(QStringLiteral("/d/a.wav"));
        if (partial)
            Q_EMIT source.Partial(TwentySeconds());
        else
            Q_EMIT source.Ready(TwentySeconds());
        Q_EMIT player.PositionChanged(0, position);
        const int y = overview ? 5 : 80;
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(share * 400), y));
        QVERIFY2(std::abs(LastSeek(player) - expected) < 0.06,
                 qPrintable(QString::number(LastSeek(player))));
    }

    // Each notch's worth of turn (120) zooms a step, however finely a touchpad or a
    // high-resolution wheel divides it; within the limits.
    void wheelZooms_data() {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<double>("seconds");
        QTest::newRow("a notch") << QList<int>{120} << 8.0;
        QTest::newRow("a notch in eighths") << QList<int>(8, 15) << 8.0;
        QTest::newRow("short of a notch") << QList<int>{60, 59} << 10.0;
        QTest::newRow("a notch and a half, then the other half")
            << QList<int>{180, 60} << 10.0 / 1.25 / 1.25;
        QTest::newRow("out in small parts") << QList<int>{-40, -40, -40} << 12.5;
        QTest::newRow("back and forth") << QList<int>{100, -100, 100, -100} << 10.0;
        QTest::newRow("in past the limit") << QList<int>(20, 120) << WaveformView::MinDetailSeconds;
        QTest::newRow("out past the limit")
            << QList<int>(40, -120) << WaveformView::MaxDetailSeconds;
    }
    void wheelZooms() {
        QFETCH(QList<int>, deltas);
        QFETCH(double, seconds);
        FakeMediaPlayer player;
        FakePeaksSource source;
        WaveformView view(player, source);
        for (const int delta : deltas) {
            QWheelEvent wheel(QPointF(10, 80), QPointF(10, 80), {}, QPoint(0, delta), Qt::NoButton,
                              {}, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&view, &wheel);
        }
        QCOMPARE(view.DetailSeconds(), seconds);
    }
};

QTEST_MAIN(TestWaveformView)
#include "test_WaveformView.moc"
