#include "DictationFixture.h"
#include "FolderSource.h"
#include "LoopbackShare.h"
#include "SharedFolders.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

Q_DECLARE_METATYPE(DictationEntry)

// Folders on a real network file system (sshfs over loopback, two mounts standing for two
// machines): inotify hears nothing of the other machine's changes, so they are polled; a local
// folder is not. The polls run by their own timers: a share's caches decide when a change shows.
class TestNetworkFolders : public QObject {
    Q_OBJECT

private:
    LoopbackShare share_;
    // A mount whose folders' times this machine keeps for 30 s, as NFS keeps them for 30 to 60 s
    // by default (sshfs keeps nothing itself here; the kernel keeps what it was told, and does
    // not ask again when a path through the folder is looked up).
    QString cached_;
    // Long enough for the mounts' caches of names and times (sshfs keeps them up to 20 s).
    static constexpr int SeenMs = 60000;

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<QList<DictationEntry>>();
        if (!LoopbackShare::IsRoot())
            QSKIP("sshfs mounts of the loopback share need root (as in CI)");
        QVERIFY2(share_.Start(2), qPrintable(share_.Problem()));
        cached_ =
            share_.AddMount(false, QStringLiteral("cache=no,attr_timeout=30,entry_timeout=30"));
        QVERIFY2(!cached_.isEmpty(), qPrintable(share_.Problem()));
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

    // Where this machine keeps a folder's time for a while, the polls ask the share for it: a
    // dictation dropped and a claim made by another machine show at the next polls, not once
    // the cached time has run out.
    void changesSeenPastTheAttributeCache() {
        const QString server = share_.Export() + "/cached";
        QVERIFY(QDir().mkpath(server + "/.auralis2000/claims"));
        // Times long past: a change now is a new time, though the share's are whole seconds.
        DictationFixture::Age(server + "/.auralis2000/claims", 3600);
        DictationFixture::Age(server, 3600);
        const QString folder = cached_ + "/cached";
        FolderSource source;
        QSignalSpy listed(&source, &FolderSource::Listed);
        source.SetFolders({folder});
        SharedFolders bob(QStringLiteral("Bob"));
        bob.SetFolders({folder});
        // The polls a new time brings anyway are spent; the folders' times are in the cache.
        for (int poll = 0; poll <= FolderSource::RereadPolls; ++poll) {
            source.PollNetworkFolders();
            QVERIFY(QTest::qWaitFor([&bob] { return !bob.Polling(); }));
            bob.Poll();
        }
        QVERIFY(QTest::qWaitFor([&bob] { return !bob.Polling(); }));
        listed.clear();

        QVERIFY(DictationFixture::WriteOld(server + "/dropped.wav", "RIFF", 300));
        ClaimStore ann(QStringLiteral("Ann"));
        QCOMPARE(ann.Acquire(share_.Mount(0) + "/cached/dropped.wav").outcome,
                 ClaimStore::Outcome::Claimed);
        const QString dropped = folder + "/dropped.wav";
        const auto listedNow = [&listed, &dropped] {
            for (const QList<QVariant>& signal : listed)
                for (const DictationEntry& entry : signal.first().value<QList<DictationEntry>>())
                    if (entry.path == dropped)
                        return true;
            return false;
        };
        const auto claimedNow = [&bob, &dropped] {
            const std::optional<ClaimStore::Claim> claim = bob.ClaimOf(dropped);
            return claim && claim->typist == QStringLiteral("Ann");
        };
        // Polled by hand for a third of the cache's time: a poll that reads the cached time
        // sees nothing change all that while.
        QVERIFY(QTest::qWaitFor(
            [&] {
                source.PollNetworkFolders();
                if (!bob.Polling())
                    bob.Poll();
                return listedNow() && claimedNow();
            },
            10000));
    }

    // A dictation still being copied onto a share whose clock is behind this machine's (this
    // test runs again with this machine an hour ahead) is listed once it has stopped changing,
    // not at once for looking an hour old.
    void fileBeingCopiedWaitsForTheShareClock() {
        const QString server = share_.Export() + "/copying";
        QVERIFY(QDir().mkpath(server));
        QVERIFY(DictationFixture::WriteBytes(server + "/arriving.wav", "RIFF"));
        // Its time a minute ahead of the share's clock, so that it stays new by that clock
        // however slowly this test runs. statx: faketime leaves its times alone.
        struct statx written {};
        QCOMPARE(::statx(AT_FDCWD, QFile::encodeName(server + "/arriving.wav").constData(), 0,
                         STATX_MTIME, &written),
                 0);
        const timespec ahead{written.stx_mtime.tv_sec + 60, 0};
        const timespec times[2] = {ahead, ahead};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(server + "/arriving.wav").constData(),
                             times, 0),
                 0);
        FolderSource source;
        QSignalSpy listed(&source, &FolderSource::Listed);
        source.SetFolders({share_.Mount(0) + "/copying"});
        QCOMPARE(listed.size(), 0);
        QCOMPARE(source.Settling(), 1);
        source.CheckSettled();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().first().value<QList<DictationEntry>>().first().path,
                 share_.Mount(0) + "/copying/arriving.wav");
    }

    // A recorder on a FUSE file system (ntfs-3g, exfat-fuse) is polled like a share, but nothing
    // is ever written to it.
    void recorderIsNotWrittenTo() {
        const QString server = share_.Export() + "/recorder";
        QVERIFY(QDir().mkpath(server));
        QVERIFY(DictationFixture::WriteOld(server + "/memo.wav", "RIFF", 300));
        FolderSource recorder(true);
        QSignalSpy listed(&recorder, &FolderSource::Listed);
        recorder.SetFolders({share_.Mount(0) + "/recorder"});
        QCOMPARE(listed.size(), 1);
        QCOMPARE(QDir(server).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"memo.wav"});
    }
};

QTEST_MAIN(TestNetworkFolders)
#include "test_NetworkFolders.moc"
