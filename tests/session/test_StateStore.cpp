#include "FakeStateStorage.h"
#include "StateFile.h"
#include "StateStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

FileKey Key(const QString& path) {
    return {path, 1000, 1700000000123};
}

} // namespace

class TestStateStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString Folder() const { return dir_->filePath("state"); }

    // A store over a fake storage, read and ready.
    std::unique_ptr<StateStore> Store(FakeStateStorage*& storage) {
        auto owned = std::make_unique<FakeStateStorage>();
        storage = owned.get();
        auto store = std::make_unique<StateStore>(std::move(owned));
        if (!store->IsReady())
            QSignalSpy(store.get(), &StateStore::Ready).wait();
        return store;
    }

private Q_SLOTS:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    // While a write hangs on a slow disk, changes and flushes return at once; those made
    // meanwhile reach the storage in one write after it, and nothing is lost.
    void slowWritesAreGathered() {
        FakeStateStorage* storage = nullptr;
        const auto store = Store(storage);
        QSignalSpy written(store.get(), &StateStore::Written);
        storage->Close();
        store->KeepPosition(Key("/d/a.wav"), 10);
        store->Flush();
        QTRY_COMPARE(storage->Started(), 2);
        for (int i = 1; i <= 50; ++i) {
            store->KeepPosition(Key("/d/a.wav"), 10 + i);
            store->Flush();
        }
        store->AddRecent("/d/a.wav");
        store->Flush();
        QCOMPARE(store->State().PositionOf(Key("/d/a.wav")), 60.0);
        QCOMPARE(storage->Started(), 2);
        storage->Open();
        QTRY_COMPARE(written.size(), 2);
        QCOMPARE(storage->Updates(), 2);
        QCOMPARE(storage->Held().PositionOf(Key("/d/a.wav")), 60.0);
        QCOMPARE(storage->Held().Recent(), QStringList{"/d/a.wav"});
    }

    // Each write keeps what another running copy wrote meanwhile, and the state in memory
    // takes it up.
    void otherCopiesChangesStay() {
        const auto store = std::make_unique<StateStore>(std::make_unique<StateFile>(Folder()));
        QSignalSpy written(store.get(), &StateStore::Written);
        store->AddRecent("/d/mine.wav");
        store->Flush();
        QVERIFY(written.wait());
        StateChanges theirs;
        theirs.AddRecent("/d/theirs.wav");
        theirs.KeepPosition(Key("/d/theirs.wav"), 7);
        QVERIFY(StateFile(Folder()).Update(theirs).state);
        store->KeepPosition(Key("/d/mine.wav"), 3);
        store->Flush();
        QVERIFY(written.wait());
        const std::optional<SessionState> onDisk = StateFile(Folder()).Read().state;
        QVERIFY(onDisk);
        QCOMPARE(onDisk->Recent(), (QStringList{"/d/theirs.wav", "/d/mine.wav"}));
        QCOMPARE(onDisk->PositionOf(Key("/d/theirs.wav")), 7.0);
        QCOMPARE(onDisk->PositionOf(Key("/d/mine.wav")), 3.0);
        QCOMPARE(store->State().Recent(), onDisk->Recent());
    }

    // What has not been written when the store ends is written then.
    void endWritesTheRest() {
        {
            StateStore store(std::make_unique<StateFile>(Folder()));
            store.KeepPosition(Key("/d/a.wav"), 12.5);
        }
        const std::optional<SessionState> onDisk = StateFile(Folder()).Read().state;
        QVERIFY(onDisk);
        QCOMPARE(onDisk->PositionOf(Key("/d/a.wav")), 12.5);
    }

    // The last write, as the program ends, waits for the write under way and writes the rest
    // itself, saying whether that worked.
    void lastWriteSaysWhetherItWorked_data() {
        QTest::addColumn<QString>("error");
        QTest::newRow("written") << QString();
        QTest::newRow("failed") << "state.json cannot be written (No space left on device)";
    }
    void lastWriteSaysWhetherItWorked() {
        QFETCH(QString, error);
        FakeStateStorage* storage = nullptr;
        const auto store = Store(storage);
        storage->FailWith(error);
        store->KeepPosition(Key("/d/a.wav"), 10);
        store->Flush();
        store->KeepPosition(Key("/d/a.wav"), 20);
        QCOMPARE(store->Close(), error);
        QCOMPARE(storage->Held().PositionOf(Key("/d/a.wav")),
                 error.isEmpty() ? std::optional<double>(20) : std::nullopt);
    }

    // A failure is told once, and again only after a write succeeded in between; the changes
    // of a failed write go with the next one.
    void failuresToldOnceAndRetried() {
        FakeStateStorage* storage = nullptr;
        const auto store = Store(storage);
        QSignalSpy problems(store.get(), &StateStore::Problem);
        QSignalSpy written(store.get(), &StateStore::Written);
        storage->FailWith("state.json cannot be read (Input/output error)");
        for (int i = 1; i <= 3; ++i) {
            store->KeepPosition(Key("/d/a.wav"), i);
            store->Flush();
            QTRY_COMPARE(written.size(), i);
        }
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].toString(),
                 "Positions and recent files cannot be kept: state.json cannot be read "
                 "(Input/output error).");
        storage->FailWith({});
        store->AddRecent("/d/b.wav");
        store->Flush();
        QTRY_COMPARE(written.size(), 4);
        QCOMPARE(storage->Held().PositionOf(Key("/d/a.wav")), 3.0);
        QCOMPARE(storage->Held().Recent(), QStringList{"/d/b.wav"});
        storage->FailWith("again");
        store->AddRecent("/d/c.wav");
        store->Flush();
        QTRY_COMPARE(problems.size(), 2);
    }

    // A state that cannot be read is told about as soon as the store starts.
    void unreadableStateTold() {
        auto owned = std::make_unique<FakeStateStorage>();
        owned->FailWith("newer");
        StateStore store(std::move(owned));
        QSignalSpy problems(&store, &StateStore::Problem);
        QTRY_VERIFY(store.IsReady());
        QCOMPARE(problems.size(), 1);
        QVERIFY(store.State().Recent().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStateStore)
#include "test_StateStore.moc"
