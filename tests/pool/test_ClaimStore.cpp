/*
 * Runs ClaimStore over a loopback share, with two stores on two mounts in the place of two
 * typists' machines. The stores work through their mounts, while the tests look at claim files,
 * plant them and remove them straight on the server, past the mounts' caches. Age is made by
 * setting a file's time back: beyond StaleSeconds a claim is reported as stale, and TakeOver may
 * then replace it. One share serves the whole run, so each test, and each round of a race, uses
 * file names of its own.
 */
#include "ClaimStore.h"
#include "PoolShare.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Runs first and second at the same moment on two threads (two typists' machines).
void AtOnce(const std::function<void()>& first, const std::function<void()>& second) {
    // ready tells that the other thread is running and go lets it start. Without them first could
    // be over before the new thread had begun, and nothing would compete.
    QSemaphore ready;
    QSemaphore go;
    std::thread other([&] {
        ready.release();
        go.acquire();
        second();
    });
    ready.acquire();
    go.release();
    first();
    // After the join the caller can read what second wrote, and nothing uses the captured
    // references any more.
    other.join();
}

// A claim whose run is neither store's. The typist goes into the JSON as it is, so the name must
// hold no quote or backslash.
QByteArray ForeignClaim(const QString& typist) {
    return R"({"program": "Auralis 2000", "typist": ")" + typist.toUtf8() +
           R"(", "run": "crashed-machine-1-abc"})";
}

} // namespace

class ClaimStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackShare> share;
    // Path of a further mount of the same share, one that cannot be written.
    QString readOnly;

    // The same file has another path on each mount. Held and Renew give paths as the store was
    // given them, so compare them with the same mount's.
    QString At(int mount, const QString& name) const { return share->Mount(mount) + u'/' + name; }
    // For a file in the top folder of the share: memo.wav has its claim at claims/memo.wav.claim
    // in the pool folder.
    QString ClaimOnServer(const QString& name) const {
        return PoolShare::OnServer(*share,
                                   QStringLiteral("claims/") + name + QStringLiteral(".claim"));
    }
    // Once they have arrived: sshfs sends a file's bytes after its close has returned.
    QByteArray ServerClaimBytes(const QString& name) const {
        // A missing file and an empty one both count as not arrived, and if the wait runs out the
        // result is empty. Whatever bytes come first end the wait, so a test of a replaced claim
        // must also look for the new run's id.
        QByteArray bytes;
        const bool arrived = QTest::qWaitFor([&] {
            QFile file(ClaimOnServer(name));
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return !bytes.isEmpty();
        });
        return arrived ? bytes : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase skips all the tests, and share then stays null.
        if (!LoopbackShare::IsRoot())
            QSKIP("The loopback share needs root (sshd logs in as root, sshfs mounts for root).");
        share = std::make_unique<LoopbackShare>();
        // These are the writable mounts 0 and 1 that At takes.
        QVERIFY2(share->Start(2), qPrintable(share->Problem()));
        readOnly = share->AddMount(true);
        QVERIFY2(!readOnly.isEmpty(), qPrintable(share->Problem()));
    }
    void cleanupTestCase() { share.reset(); }

    void aClaimIsTakenForTheOtherTypistUntilReleased() {
        const QString name = PoolShare::Name();
        ClaimStore ann(QStringLiteral("Ann"));
        ClaimStore bob(QStringLiteral("Bob"));

        const ClaimStore::Result claimed = ann.Acquire(At(0, name));
        QCOMPARE(claimed.outcome, ClaimStore::Outcome::Claimed);
        // Acquiring a claim the store already holds succeeds again and does not list it twice.
        QCOMPARE(ann.Acquire(At(0, name)).outcome, ClaimStore::Outcome::Claimed);
        QCOMPARE(ann.Held(), QStringList{At(0, name)});
        // The wait for the bytes also serves the check of taken.typist below: a claim read before
        // its content has arrived names nobody.
        const QJsonObject onServer = QJsonDocument::fromJson(ServerClaimBytes(name)).object();
        QCOMPARE(onServer.value(QStringLiteral("program")).toString(),
                 QStringLiteral("Auralis 2000"));
        QCOMPARE(onServer.value(QStringLiteral("typist")).toString(), QStringLiteral("Ann"));
        QCOMPARE(onServer.value(QStringLiteral("run")).toString(), ann.RunId());

        const ClaimStore::Result taken = bob.Acquire(At(1, name));
        QCOMPARE(taken.outcome, ClaimStore::Outcome::Taken);
        QCOMPARE(taken.typist, QStringLiteral("Ann"));
        // Only the holder gives a claim up.
        bob.Release(At(1, name));
        QCOMPARE(bob.Acquire(At(1, name)).outcome, ClaimStore::Outcome::Taken);

        ann.Release(At(0, name));
        QVERIFY(ann.Held().isEmpty());
        QCOMPARE(bob.Acquire(At(1, name)).outcome, ClaimStore::Outcome::Claimed);
        // The parts are now changed over: the former holder is refused and told the new one's
        // name.
        QCOMPARE(ann.Acquire(At(0, name)).typist, QStringLiteral("Bob"));
    }

    void aStoreThatGoesGivesUpItsClaims() {
        const QString name = PoolShare::Name();
        {
            // The block ends the store's life while it still holds the claim, so the destructor
            // has to release it.
            ClaimStore ann(QStringLiteral("Ann"));
            QCOMPARE(ann.Acquire(At(0, name)).outcome, ClaimStore::Outcome::Claimed);
            QVERIFY(QFile::exists(ClaimOnServer(name)));
        }
        QVERIFY(!QFile::exists(ClaimOnServer(name)));
        // The share's clock leaves nothing behind in the pool folder.
        QVERIFY(QDir(PoolShare::OnServer(*share, QStringLiteral("runs"))).isEmpty());
    }

    void renewKeepsAClaimAndReportsOneRemovedByHand() {
        const QString name = PoolShare::Name();
        ClaimStore ann(QStringLiteral("Ann"));
        ClaimStore bob(QStringLiteral("Bob"));
        QCOMPARE(ann.Acquire(At(0, name)).outcome, ClaimStore::Outcome::Claimed);

        // Renewing stamps the claim anew: one about to go stale is live again.
        QVERIFY(PoolShare::SetBack(ClaimOnServer(name), ClaimStore::StaleSeconds + 60));
        // Renew returns the claims that were lost, so an empty list means that all were kept.
        QCOMPARE(ann.Renew(), QStringList());
        QCOMPARE(bob.Acquire(At(1, name)).outcome, ClaimStore::Outcome::Taken);
        QCOMPARE(ann.Held(), QStringList{At(0, name)});

        // Removed behind the store's back. Renew must report the path, drop it from Held and not
        // write the claim again; otherwise the other store could not acquire it below.
        QVERIFY(QFile::remove(ClaimOnServer(name)));
        QCOMPARE(ann.Renew(), QStringList{At(0, name)});
        QVERIFY(ann.Held().isEmpty());
        QVERIFY(!QFile::exists(ClaimOnServer(name)));
        QCOMPARE(bob.Acquire(At(1, name)).outcome, ClaimStore::Outcome::Claimed);
    }

    void exactlyOneOfTwoMachinesWinsEachClaim() {
        ClaimStore ann(QStringLiteral("Ann"));
        ClaimStore bob(QStringLiteral("Bob"));
        for (int round = 0; round < 50; ++round) {
            // Both stores live through all rounds and winners keep their claims, so a name used
            // twice would be decided before the race began.
            const QString name = PoolShare::Name(QStringLiteral("-%1.wav").arg(round));
            ClaimStore::Result first;
            ClaimStore::Result second;
            AtOnce([&] { first = ann.Acquire(At(0, name)); },
                   [&] { second = bob.Acquire(At(1, name)); });
            const bool annWon = first.outcome == ClaimStore::Outcome::Claimed;
            const ClaimStore::Result& loser = annWon ? second : first;
            // Unequal means exactly one winner: two would be a double claim, and none would leave
            // the file to nobody.
            QVERIFY2(annWon != (second.outcome == ClaimStore::Outcome::Claimed),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            // The loser must hear Taken. Failed would mean that the race itself was met as an
            // error.
            QVERIFY2(loser.outcome == ClaimStore::Outcome::Taken, qPrintable(loser.problem));
            // Read while the winner was still writing it, a claim names nobody yet.
            QVERIFY(loser.typist.isEmpty() ||
                    loser.typist == (annWon ? QStringLiteral("Ann") : QStringLiteral("Bob")));
        }
    }

    void aClaimNotRenewedGoesStaleAndIsTakenOver() {
        const QString name = PoolShare::Name();
        ClaimStore ann(QStringLiteral("Ann"));
        ClaimStore bob(QStringLiteral("Bob"));
        QCOMPARE(ann.Acquire(At(0, name)).outcome, ClaimStore::Outcome::Claimed);
        // A live claim is not taken over.
        QCOMPARE(bob.TakeOver(At(1, name)).outcome, ClaimStore::Outcome::Taken);

        // Ten seconds past the limit. Acquire then only reports the claim as stale and names its
        // holder; it takes a call of TakeOver to replace it.
        QVERIFY(PoolShare::SetBack(ClaimOnServer(name), ClaimStore::StaleSeconds + 10));
        const ClaimStore::Result stale = bob.Acquire(At(1, name));
        QCOMPARE(stale.outcome, ClaimStore::Outcome::Stale);
        QCOMPARE(stale.typist, QStringLiteral("Ann"));
        QCOMPARE(bob.TakeOver(At(1, name)).outcome, ClaimStore::Outcome::Claimed);
        QCOMPARE(bob.Held(), QStringList{At(1, name)});
        // The first store learns of its loss here: Renew finds the claim in another run's hands
        // and reports it by the path on mount 0.
        QCOMPARE(ann.Renew(), QStringList{At(0, name)});
        QCOMPARE(ann.Acquire(At(0, name)).typist, QStringLiteral("Bob"));

        // The run that lost a claim, giving it up, leaves the new one alone.
        const QString other = PoolShare::Name(QStringLiteral("-other.wav"));
        // This time there is no Renew after the take-over, so the first store has not been told of
        // its loss when it calls Release. Removing the claim by its name alone would delete the
        // new holder's.
        QCOMPARE(ann.Acquire(At(0, other)).outcome, ClaimStore::Outcome::Claimed);
        QVERIFY(PoolShare::SetBack(ClaimOnServer(other), ClaimStore::StaleSeconds + 10));
        QCOMPARE(bob.TakeOver(At(1, other)).outcome, ClaimStore::Outcome::Claimed);
        ann.Release(At(0, other));
        // ServerClaimBytes is content with the first bytes it finds, which may still be the old
        // claim's. The outer wait lasts until they carry the new run's id.
        QVERIFY(QTest::qWaitFor(
            [&] { return ServerClaimBytes(other).contains(bob.RunId().toUtf8()); }));
        // Nothing of the take-over is left beside the claim.
        const QStringList left =
            QDir(PoolShare::OnServer(*share, QStringLiteral("claims"))).entryList(QDir::Files);
        QVERIFY2(!left.join(u' ').contains(QStringLiteral(".takeover")),
                 qPrintable(left.join(u' ')));
    }

    void ofTwoTakeOversAtOnceOneWins() {
        ClaimStore ann(QStringLiteral("Ann"));
        ClaimStore bob(QStringLiteral("Bob"));
        for (int round = 0; round < 20; ++round) {
            const QString name = PoolShare::Name(QStringLiteral("-%1.wav").arg(round));
            // The claim belongs to a third run, so neither store has an advantage. It is planted
            // and aged before the threads start, so both find it stale.
            QVERIFY(PoolShare::Put(ClaimOnServer(name), ForeignClaim(QStringLiteral("Cid"))));
            QVERIFY(PoolShare::SetBack(ClaimOnServer(name), ClaimStore::StaleSeconds + 10));
            ClaimStore::Result first;
            ClaimStore::Result second;
            AtOnce([&] { first = ann.TakeOver(At(0, name)); },
                   [&] { second = bob.TakeOver(At(1, name)); });
            const bool annWon = first.outcome == ClaimStore::Outcome::Claimed;
            QVERIFY2(annWon != (second.outcome == ClaimStore::Outcome::Claimed),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            const ClaimStore::Result& loser = annWon ? second : first;
            // Taken and not Stale, because the claim it lost to is the winner's, which is fresh.
            QVERIFY2(loser.outcome == ClaimStore::Outcome::Taken, qPrintable(loser.problem));
            // The winner's answer must agree with the file, since the file is what other machines
            // go by.
            const QJsonObject onServer = QJsonDocument::fromJson(ServerClaimBytes(name)).object();
            QCOMPARE(onServer.value(QStringLiteral("run")).toString(),
                     (annWon ? ann : bob).RunId());
        }
    }

    // Claim files this program cannot read belong to nobody named, and still go stale.
    void unreadableClaims_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("\x01\x02 half a claim {");
        QTest::newRow("empty, still being written") << QByteArray();
        // Readable JSON with a typist in it, but of another program, so that typist must not be
        // named.
        QTest::newRow("another program's")
            << QByteArray(R"({"program": "Other", "typist": "Zed", "run": "z"})");
        // 3 << 20 is 3,145,728 bytes.
        QTest::newRow("larger than a claim") << QByteArray(3 << 20, '{');
    }
    void unreadableClaims() {
        QFETCH(QByteArray, content);
        const QString name = PoolShare::Name();
        QVERIFY(PoolShare::Put(ClaimOnServer(name), content));
        ClaimStore ann(QStringLiteral("Ann"));
        const ClaimStore::Result fresh = ann.Acquire(At(0, name));
        // That the file exists is enough to refuse the claim, whatever is in it.
        QCOMPARE(fresh.outcome, ClaimStore::Outcome::Taken);
        QCOMPARE(fresh.typist, QString());
        // The list must agree with Acquire. Its keys are the names of the claimed files, without
        // the .claim ending.
        const ClaimStore::Claim listed =
            ClaimStore::ClaimsIn(share->Mount(0), ann.RunId()).value(name);
        QCOMPARE(listed.typist, QString());
        QVERIFY(!listed.stale);

        // Seen from the other machine, which has no time of it cached.
        QVERIFY(PoolShare::SetBack(ClaimOnServer(name), ClaimStore::StaleSeconds + 10, false));
        // The false given to SetBack is there for the empty row: that file keeps a size of 0, so a
        // wait for content would run out and fail.
        ClaimStore bob(QStringLiteral("Bob"));
        QCOMPARE(bob.Acquire(At(1, name)).outcome, ClaimStore::Outcome::Stale);
        QCOMPARE(bob.TakeOver(At(1, name)).outcome, ClaimStore::Outcome::Claimed);
        QVERIFY(QTest::qWaitFor(
            [&] { return ServerClaimBytes(name).contains(bob.RunId().toUtf8()); }));
    }

    // Outcomes where no claim can be made: the typist reads the folder and the reason.
    void claimsThatCannotBeMade_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only share, no pool folder yet")
            << QStringLiteral("fresh") << QStringLiteral("is read-only");
        QTest::newRow("read-only share with a pool folder")
            << QStringLiteral("pooled") << QStringLiteral("is read-only");
        // The expected reason is the system's own text for ENOENT, so the row does not depend on
        // its wording.
        QTest::newRow("folder missing") << QStringLiteral("missing") << qt_error_string(ENOENT);
    }
    void claimsThatCannotBeMade() {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        const QString server = share->Export() + u'/' + folder;
        // Made on the server, because the mount under test cannot create folders. The "missing"
        // row goes without.
        if (folder != QStringLiteral("missing"))
            QVERIFY(QDir().mkpath(server));
        // With the claims folder already there, the store is refused when writing the claim itself
        // and not when making folders.
        if (folder == QStringLiteral("pooled"))
            QVERIFY(QDir().mkpath(server + QStringLiteral("/.auralis2000/claims")));
        ClaimStore ann(QStringLiteral("Ann"));
        const ClaimStore::Result result =
            ann.Acquire(readOnly + u'/' + folder + QStringLiteral("/memo.wav"));
        QCOMPARE(result.outcome, ClaimStore::Outcome::Failed);
        // The message must give the path as the typist knows it, through the mount, and not the
        // server's.
        QVERIFY2(result.problem.contains(readOnly + u'/' + folder), qPrintable(result.problem));
        QVERIFY2(result.problem.contains(reason), qPrintable(result.problem));
        QVERIFY(ann.Held().isEmpty());
    }

    // Where this run cannot write, the share's clock cannot be read: an old claim is not
    // called stale.
    void aReadOnlyShareCallsNoClaimStale() {
        const QString name = PoolShare::Name();
        QVERIFY(PoolShare::Put(ClaimOnServer(name), ForeignClaim(QStringLiteral("Cid"))));
        QVERIFY(PoolShare::SetBack(ClaimOnServer(name), ClaimStore::StaleSeconds + 10));
        ClaimStore ann(QStringLiteral("Ann"));
        // An existing claim is reported as Taken even where none could be made, because reading it
        // needs no right to write.
        const ClaimStore::Result result = ann.Acquire(readOnly + u'/' + name);
        QCOMPARE(result.outcome, ClaimStore::Outcome::Taken);
        QCOMPARE(result.typist, QStringLiteral("Cid"));
        QVERIFY(!ClaimStore::ClaimsIn(readOnly, ann.RunId()).value(name).stale);
    }

    void aShareThatGoesFailsAndComesBack() {
        const QString held = PoolShare::Name(QStringLiteral("-held.wav"));
        const QString later = PoolShare::Name(QStringLiteral("-later.wav"));
        ClaimStore ann(QStringLiteral("Ann"));
        QCOMPARE(ann.Acquire(At(0, held)).outcome, ClaimStore::Outcome::Claimed);

        QVERIFY(share->StopServer());
        // The tests after this one need the share, also when this one fails.
        const auto restart = qScopeGuard([this] { share->StartServer(); });
        // No claim was ever made for this file, and without the server nobody can tell. The answer
        // must be Failed, with a path the typist knows, and not Taken.
        const ClaimStore::Result gone = ann.Acquire(At(0, later));
        QCOMPARE(gone.outcome, ClaimStore::Outcome::Failed);
        QVERIFY2(gone.problem.contains(share->Mount(0)), qPrintable(gone.problem));
        QCOMPARE(ann.TakeOver(At(0, later)).outcome, ClaimStore::Outcome::Failed);
        // A share out of reach has not taken the claim away.
        QCOMPARE(ann.Renew(), QStringList());
        // An unreachable folder gives an empty list, the same as one without claims, so an empty
        // result does not prove that the files are free.
        QVERIFY(ClaimStore::ClaimsIn(share->Mount(0), ann.RunId()).isEmpty());

        // Needed for the rest of this test; the guard calls StartServer once more when the test
        // ends.
        QVERIFY2(share->StartServer(), qPrintable(share->Problem()));
        QCOMPARE(ann.Acquire(At(0, later)).outcome, ClaimStore::Outcome::Claimed);
        // The claim from before the outage is kept and renewed without a new Acquire.
        QCOMPARE(ann.Renew(), QStringList());
        QCOMPARE(ann.Held(), (QStringList{At(0, held), At(0, later)}));
    }

    void claimsInTellsWhoseEachClaimIs() {
        // A folder of its own has a pool folder of its own, so claims left at the top of the share
        // by other tests do not add to the count below.
        const QString folder = PoolShare::Name(QString());
        QVERIFY(QDir().mkpath(share->Export() + u'/' + folder));
        ClaimStore ann(QStringLiteral("Ann"));
        ClaimStore bob(QStringLiteral("Bob"));
        QCOMPARE(ann.Acquire(At(0, folder + QStringLiteral("/ann.wav"))).outcome,
                 ClaimStore::Outcome::Claimed);
        QCOMPARE(bob.Acquire(At(1, folder + QStringLiteral("/bob.wav"))).outcome,
                 ClaimStore::Outcome::Claimed);
        const QString claims =
            share->Export() + u'/' + folder + QStringLiteral("/.auralis2000/claims/");
        // Planted on the server, as a store here writes claims only for its own run.
        QVERIFY(PoolShare::Put(claims + QStringLiteral("old.wav.claim"),
                               ForeignClaim(QStringLiteral("Cid"))));
        QVERIFY(PoolShare::SetBack(claims + QStringLiteral("old.wav.claim"),
                                   ClaimStore::StaleSeconds + 10));
        // The name does not end in .claim, so this must not be listed as one: four files in the
        // folder, three claims expected.
        QVERIFY(PoolShare::Put(claims + QStringLiteral("x.wav.claim.run.takeover"),
                               ForeignClaim(QStringLiteral("Dee"))));

        const QHash<QString, ClaimStore::Claim> seen =
            ClaimStore::ClaimsIn(share->Mount(1) + u'/' + folder, bob.RunId());
        QCOMPARE(seen.keys().size(), 3);
        QCOMPARE(seen.value(QStringLiteral("ann.wav")).typist, QStringLiteral("Ann"));
        QVERIFY(!seen.value(QStringLiteral("ann.wav")).ours);
        QVERIFY(!seen.value(QStringLiteral("ann.wav")).stale);
        // ours follows from the run id handed to ClaimsIn, which is the second store's here, so
        // ann.wav is not ours and bob.wav is.
        QVERIFY(seen.value(QStringLiteral("bob.wav")).ours);
        QCOMPARE(seen.value(QStringLiteral("old.wav")).typist, QStringLiteral("Cid"));
        QVERIFY(seen.value(QStringLiteral("old.wav")).stale);

        // A reader that writes nothing (--list) cannot tell stale claims.
        const QString runs = share->Export() + u'/' + folder + QStringLiteral("/.auralis2000/runs");
        // Removed first, because the stores and the call above may have made it. If it is still
        // missing at the end, the second call has written nothing.
        QVERIFY(QDir(runs).removeRecursively());
        const QHash<QString, ClaimStore::Claim> listed =
            ClaimStore::ClaimsIn(share->Mount(1) + u'/' + folder, QString());
        // All three claims are still listed, but with an empty run id none is ours, not even
        // bob.wav. The old claim's age has not changed either; there is just no share clock to
        // measure it by.
        QCOMPARE(listed.size(), 3);
        QVERIFY(!listed.value(QStringLiteral("old.wav")).stale);
        QVERIFY(!listed.value(QStringLiteral("bob.wav")).ours);
        QVERIFY(!QDir(runs).exists());
    }
};

// No widgets here: the QCoreApplication this makes is enough for the waits, and the tests need no
// display.
QTEST_GUILESS_MAIN(ClaimStoreTest)
#include "test_ClaimStore.moc"
