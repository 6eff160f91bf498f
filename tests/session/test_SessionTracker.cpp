#include "ActionTable.h"
#include "BackstepOnPause.h"
#include "FakeMediaPlayer.h"
#include "SessionTracker.h"
#include "StateFile.h"
#include "TranscriptionOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSessionTracker : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<StateFile> file_;
    FakeMediaPlayer player_;
    TranscriptionOptions options_;
    QString memo_;

    std::unique_ptr<SessionTracker> Tracker() {
        return std::make_unique<SessionTracker>(player_, *file_, [this] { return options_; });
    }
    // The name opened and loaded as the player reports a load.
    void Load(SessionTracker& tracker, const QString& name, double duration = 600) {
        tracker.NameOpened(name);
        player_.fileName = name;
        player_.position = 0;
        Q_EMIT player_.DurationChanged(0, duration);
    }
    std::optional<double> Kept(const QString& name) const {
        return file_->Read().PositionOf(*FileKey::Of(name));
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        file_ = std::make_unique<StateFile>(dir_->filePath("state"));
        options_ = TranscriptionOptions();
        player_.commands.clear();
        player_.playState = MediaPlayerControl::Stopped;
        memo_ = dir_->filePath("memo.wav");
        Write(memo_, QByteArray(1000, 'a'));
    }

    void backstepOnPause_data() {
        QTest::addColumn<double>("backstep");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("commands");
        const int playing = MediaPlayerControl::Playing;
        const int paused = MediaPlayerControl::Paused;
        QTest::newRow("at 0") << 0.0 << 10.0 << playing << paused << QStringList{};
        QTest::newRow("1.5 s") << 1.5 << 10.0 << playing << paused
                               << QStringList{"SetCurrentPosition 8.5"};
        QTest::newRow("larger than the position")
            << 3.0 << 1.0 << playing << paused << QStringList{"SetCurrentPosition 0"};
        QTest::newRow("stopped") << 1.5 << 10.0 << playing << int(MediaPlayerControl::Stopped)
                                 << QStringList{};
        QTest::newRow("paused, not playing before")
            << 1.5 << 10.0 << paused << paused << QStringList{};
    }
    void backstepOnPause() {
        QFETCH(double, backstep);
        QFETCH(double, position);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QStringList, commands);
        ActionTable table({player_, [] { return 4; }, [] { return 4; }, {}, {}, {}, {}});
        player_.playState = before;
        BackstepOnPause backstepper(player_, table, [backstep] { return backstep; });
        player_.position = position;
        player_.playState = after;
        Q_EMIT player_.PlayStateChanged(after);
        QCOMPARE(player_.commands, commands);
    }

    // Kept after a jump, on pause and at the end; put back a backstep earlier, for that
    // recording only.
    void resumesTheSameRecording() {
        options_.backstepSeconds = 2;
        {
            const auto tracker = Tracker();
            Load(*tracker, memo_);
            QVERIFY(player_.commands.isEmpty());
            player_.position = 100;
            Q_EMIT player_.PositionChanged(0, 100);
            QCOMPARE(Kept(memo_), 100.0);
            player_.position = 120;
            Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Paused);
            QCOMPARE(Kept(memo_), 120.0);
            player_.position = 130;
        }
        QCOMPARE(Kept(memo_), 130.0);

        const auto tracker = Tracker();
        Load(*tracker, memo_);
        QCOMPARE(player_.commands, QStringList{"SetCurrentPosition 128"});

        // Another recording under the same name starts at the beginning.
        player_.commands.clear();
        Write(memo_, QByteArray(2000, 'b'));
        Load(*tracker, memo_);
        QVERIFY(player_.commands.isEmpty());
    }

    // Leaving a file for another keeps where the first stood, not the second's start.
    void openingAnotherKeepsTheFirst() {
        const QString other = dir_->filePath("other.wav");
        Write(other, "x");
        const auto tracker = Tracker();
        Load(*tracker, memo_);
        player_.position = 50;
        tracker->NameOpened(other);
        player_.position = 0;
        Q_EMIT player_.PositionChanged(50, 0);
        QCOMPARE(Kept(memo_), 50.0);
    }

    void keptWhilePlaying() {
        const auto tracker = Tracker();
        Load(*tracker, memo_);
        auto* timer = tracker->findChild<QTimer*>("tmrKeepPosition");
        QCOMPARE(timer->interval(), 30000);
        Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Playing);
        QVERIFY(timer->isActive());
        player_.position = 33;
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(Kept(memo_), 33.0);
        Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Stopped);
        QVERIFY(!timer->isActive());
    }

    void resumeOffKeepsNothing() {
        options_.resume = false;
        {
            const auto tracker = Tracker();
            Load(*tracker, memo_);
            player_.position = 100;
            Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Paused);
        }
        QCOMPARE(Kept(memo_), std::nullopt);
        QCOMPARE(file_->Read().Recent(), QStringList{QFileInfo(memo_).canonicalFilePath()});
    }

    // Names that loaded go first; a name that failed to open leaves the list.
    void recentNames() {
        const auto tracker = Tracker();
        const QString address = "https://host/dictation.mp3";
        Load(*tracker, memo_);
        Load(*tracker, address);
        Load(*tracker, dir_->filePath("state/../memo.wav"));
        const QString canonical = QFileInfo(memo_).canonicalFilePath();
        QCOMPARE(tracker->RecentNames(), (QStringList{canonical, address}));
        tracker->NameOpened(address);
        tracker->OpenFailed();
        QCOMPARE(tracker->RecentNames(), QStringList{canonical});
        // A load that completes after the failure is not the failed name's.
        Q_EMIT player_.DurationChanged(0, 60);
        QCOMPARE(tracker->RecentNames(), QStringList{canonical});
        // A password never reaches the state file.
        Load(*tracker, "https://ann:secret@host/private.mp3");
        QCOMPARE(tracker->RecentNames().first(), QStringLiteral("https://ann@host/private.mp3"));
    }
};

QTEST_MAIN(TestSessionTracker)
#include "test_SessionTracker.moc"
