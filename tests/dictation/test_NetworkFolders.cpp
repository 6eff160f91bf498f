#include "DictationFixture.h"
#include "FolderSource.h"
#include "LoopbackShare.h"
#include "SharedFolders.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(DictationEntry)

// Folders on a real network file system (sshfs over loopback, two mounts standing for two
// machines): inotify hears nothing of the other machine's changes, so they are polled; a local
// folder is not. The polls run by their own timers: a share's caches decide when a change shows.
class TestNetworkFolders : public QObject {
    Q_OBJECT

private:
    LoopbackShare share_;
    // Long enough for the mounts' caches of names and times (sshfs keeps them up to 20 s).
    static constexpr int SeenMs = 60000;

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<QList<DictationEntry>>();
        if (!LoopbackShare::IsRoot())
            QSKIP("sshfs mounts of the loopback share need root (as in CI)");
        QVERIFY2(share_.Start(2), qPrintable(share_.Problem()));
        QVERIFY(QDir().mkpath(share_.Export() + "/inbox"));
    }

    // A dictation dropped on the server (another machine) is listed by polling the folder.
    void networkFolderPolled() {
        const QString inbox = share_.Mount(0) + "/inbox";
        QTemporaryDir local;
        FolderSource source;
        QSignalSpy listed(&source, &FolderSource::Listed);
        source.SetFolders({inbox, local.path()});
        QCOMPARE(source.Polled(), QStringList{inbox});

        QVERIFY(DictationFixture::WriteOld(share_.Export() + "/inbox/dropped.wav", "RIFF", 300));
        const auto seen = [&listed, &inbox] {
            for (const QList<QVariant>& signal : listed)
                for (const DictationEntry& entry : signal.first().value<QList<DictationEntry>>())
                    if (entry.path == inbox + "/dropped.wav")
                        return true;
            return false;
        };
        // By the poll's own timer: a folder's new names may show some polls after its new time.
        QVERIFY(QTest::qWaitFor(seen, SeenMs));
    }

    // A claim made on one machine shows on the other at its next poll of the pool's folders.
    void claimSeenFromTheOtherMachine() {
        const QString file = "/inbox/claimed.wav";
        QVERIFY(DictationFixture::WriteOld(share_.Export() + file, "RIFF", 300));
        ClaimStore ann(QStringLiteral("Ann"));
        QCOMPARE(ann.Acquire(share_.Mount(0) + file).outcome, ClaimStore::Outcome::Claimed);
        SharedFolders bob(QStringLiteral("Bob"));
        bob.SetFolders({share_.Mount(1) + "/inbox"});
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::optional<ClaimStore::Claim> claim = bob.ClaimOf(share_.Mount(1) + file);
                return claim && claim->typist == QStringLiteral("Ann") && !claim->ours;
            },
            SeenMs));
    }
};

QTEST_MAIN(TestNetworkFolders)
#include "test_NetworkFolders.moc"
