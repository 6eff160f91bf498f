#include "ActionTable.h"
#include "BackstepOnPause.h"
#include "FakeMediaPlayer.h"
#include "FakeStateStorage.h"
#include "SessionTracker.h"
#include "StateStore.h"
#include "TranscriptionOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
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
    FakeStateStorage* storage_ = nullptr;
    std::unique_ptr<StateStore> store_;
    FakeMediaPlayer player_;
    TranscriptionOptions options_;
    QString memo_;

    void NewStore() {
        store_.reset();
        auto storage = std::make_unique<FakeStateStorage>();
        storage_ = storage.get();
        store_ = std::make_unique<StateStore>(std::move(storage));
    }
    std::unique_ptr<SessionTracker> Tracker() {
        return std::make_unique<SessionTracker>(player_, *store_, [this] { return options_; });
    }
    // The name opened and loaded as the player reports a load.
    void Load(SessionTracker& tracker, const QString& name, double duration = 600) {
        tracker.NameOpened(name);
        player_.fileName = name;
        player_.position = 0;
        Q_EMIT player_.DurationChanged(0, duration);
    }
    // A jump as the player reports it.
    void Jump(double to) {
        const double from = std::exchange(player_.position, to);
        Q_EMIT player_.PositionChanged(from, to);
    }
    std::optional<double> Kept(const QString& name) const {
        return store_->State().PositionOf(*FileKey::Of(name));
    }
    std::optional<double> Written(const QString& name) const {
        return storage_->Held().PositionOf(*FileKey::Of(name));
    }
    // Writes what has changed and waits until it is written.
    void Settled() {
        store_->Flush();
        QTRY_VERIFY(!store_->HasUnwritten());
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        NewStore();
        QTRY_VERIFY(store_->IsReady());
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
        ActionTable table(player_);
        player_.playState = before;
        BackstepOnPause backstepper(player_, table, [backstep] { return backstep; });
        QSignalSpy stepped(&backstepper, &BackstepOnPause::SteppedBack);
        player_.position = position;
        player_.playState = after;
        Q_EMIT player_.PlayStateChanged(after);
        QCOMPARE(player_.commands, commands);
        QCOMPARE(stepped.size(), commands.size());
    }

    // Kept after a jump, on pause and at the end; put back a backstep earlier, for that
    // recording only.
    void resumesTheSameRecording() {
        options_.backstepSeconds = 2;
        {
            const auto tracker = Tracker();
            Load(*tracker, memo_);
            QVERIFY(player_.commands.isEmpty());
            Jump(100);
            QCOMPARE(Kept(memo_), 100.0);
            player_.position = 120;
            Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Paused);
            QCOMPARE(Kept(memo_), 120.0);
            Settled();
            QCOMPARE(Written(memo_), 120.0);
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

    // Jumps change the state in memory at once; a run of them (a held key, a pedal repeating)
    // is written once it has settled, so that a program killed outright loses at most that
    // moment; a pause writes at once.
    void jumpsAreWrittenOnceTheySettle_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("jumps settle") << false;
        QTest::newRow("paused") << true;
    }
    void jumpsAreWrittenOnceTheySettle() {
        QFETCH(bool, paused);
        const auto tracker = Tracker();
        Load(*tracker, memo_);
        Settled();
        const int updates = storage_->Updates();
        auto* settle = tracker->findChild<QTimer*>(QStringLiteral("tmrSettle"));
        QVERIFY(settle);
        for (int i = 1; i <= 20; ++i) {
            Jump(10 * i);
            QCOMPARE(settle->isActive(), true);
            QCOMPARE(settle->interval(), SessionTracker::SettleMs);
        }
        QCOMPARE(Kept(memo_), 200.0);
        QCOMPARE(storage_->Updates(), updates);
        if (paused)
            Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Paused);
        else
            QMetaObject::invokeMethod(settle, "timeout");
        QTRY_VERIFY(!store_->HasUnwritten());
        QCOMPARE(storage_->Updates(), updates + 1);
        QCOMPARE(Written(memo_), 200.0);
        QVERIFY(!settle->isActive());
    }

    // Where playback stands is kept, not where the next start waits a backstep earlier: opening
    // files in turn without playing, or pausing and leaving, never moves the kept position.
    void keptPositionDoesNotCreepBack() {
        options_.backstepSeconds = 2;
        const QString other = dir_->filePath("other.wav");
        Write(other, "x");
        ActionTable table(player_);
        BackstepOnPause backstepper(player_, table, [this] { return options_.backstepSeconds; });
        const auto tracker = Tracker();
        connect(&backstepper, &BackstepOnPause::SteppedBack, tracker.get(),
                &SessionTracker::SteppedBack);
        store_->KeepPosition(*FileKey::Of(memo_), 16.86);
        for (int i = 0; i < 2; ++i) {
            player_.commands.clear();
            Load(*tracker, memo_);
            QCOMPARE(player_.commands, QStringList{"SetCurrentPosition 14.86"});
            Jump(14.86);
            Load(*tracker, other);
            QCOMPARE(Kept(memo_), 16.86);
        }

        Load(*tracker, memo_);
        Jump(14.86);
        player_.playState = MediaPlayerControl::Playing;
        Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Playing);
        player_.position = 40;
        player_.playState = MediaPlayerControl::Paused;
        Q_EMIT player_.PlayStateChanged(MediaPlayerControl::Paused);
        QCOMPARE(player_.position, 38.0);
        Jump(38);
        QCOMPARE(Kept(memo_), 40.0);
        player_.commands.clear();
        Load(*tracker, other);
        Load(*tracker, memo_);
        QCOMPARE(player_.commands, QStringList{"SetCurrentPosition 38"});

        // A jump away from where playback waits is kept as it is.
        Jump(30);
        QCOMPARE(Kept(memo_), 30.0);
    }

    // A file loaded before the state is read resumes once it is, unless the typist has moved.
    void resumesOnceTheStateIsRead_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("not moved") << false;
        QTest::newRow("moved meanwhile") << true;
    }
    void resumesOnceTheStateIsRead() {
        QFETCH(bool, moved);
        SessionState kept;
        kept.KeepPosition(*FileKey::Of(memo_), 100);
        auto storage = std::make_unique<FakeStateStorage>();
        storage->Hold(kept);
        storage->Close();
        FakeStateStorage* slow = storage.get();
        store_ = std::make_unique<StateStore>(std::move(storage));
        storage_ = slow;
        const auto tracker = Tracker();
        Load(*tracker, memo_);
        if (moved)
            Jump(50);
        QVERIFY(player_.commands.isEmpty());
        QSignalSpy ready(store_.get(), &StateStore::Ready);
        slow->Open();
        QVERIFY(ready.wait());
        QCOMPARE(player_.commands, moved ? QStringList{} : QStringList{"SetCurrentPosition 100"});
    }

    // Leaving a file for another keeps where the first stood, not the second's start.
    void openingAnotherKeepsTheFirst() {
        const QString other = dir_->filePath("other.wav");
        Write(other, "x");
        const auto tracker = Tracker();
        Load(*tracker, memo_);
        player_.position = 50;
        tracker->NameOpened(other);
        Jump(0);
        QCOMPARE(Kept(memo_), 50.0);
        Settled();
        QCOMPARE(Written(memo_), 50.0);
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
        Settled();
        QCOMPARE(Written(memo_), 33.0);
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
        Settled();
        QCOMPARE(Written(memo_), std::nullopt);
        QCOMPARE(storage_->Held().Recent(), QStringList{QFileInfo(memo_).canonicalFilePath()});
    }

    // Names that loaded go first; a name that failed to open leaves the list. They are served
    // from memory, whatever the storage does meanwhile.
    void recentNames() {
        const auto tracker = Tracker();
        const QString address = "https://host/dictation.mp3";
        Load(*tracker, memo_);
        Load(*tracker, address);
        QVERIFY(QDir().mkpath(dir_->filePath("sub")));
        Load(*tracker, dir_->filePath("sub/../memo.wav"));
        const QString canonical = QFileInfo(memo_).canonicalFilePath();
        storage_->Close();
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
        storage_->Open();
        Settled();
        QCOMPARE(storage_->Held().Recent(), tracker->RecentNames());
    }
};

QTEST_MAIN(TestSessionTracker)
#include "test_SessionTracker.moc"
