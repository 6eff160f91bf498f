/*
 * Checks that marks written next to dictations through one mount of a loopback share come back
 * whole through another. One share with two mounts serves the entire run; most tests write by the
 * path of one mount and read by the other's, so what is compared has gone by way of the server.
 * Before a test runs, its folder is made on the exported side, where the tests also plant or count
 * files directly. A test that stops the server has to bring it back, since later tests use the
 * same share.
 */
#include "PoolShare.h"
#include "SharedMarks.h"

#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

class SharedMarksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackShare> share;

    // A folder of the share of this test's own, as mount index sees it.
    QString Folder(int mount) const {
        return share->Mount(mount) + u'/' + PoolShare::Name(QString());
    }
    QString MarksOnServer() const {
        return share->Export() + u'/' + PoolShare::Name(QString()) +
               QStringLiteral("/.auralis2000/marks/");
    }

private Q_SLOTS:
    void initTestCase() {
        if (!LoopbackShare::IsRoot())
            QSKIP("The loopback share needs root (sshd logs in as root, sshfs mounts for root).");
        share = std::make_unique<LoopbackShare>();
        QVERIFY2(share->Start(2), qPrintable(share->Problem()));
    }
    void cleanupTestCase() { share.reset(); }
    // Made on the server side, so the folder is there for both mounts before any of them is asked
    // for it. share is null until initTestCase() has created it, hence the guard.
    void init() {
        if (share)
            QVERIFY(QDir().mkpath(share->Export() + u'/' + PoolShare::Name(QString())));
    }

    void aMarkWrittenOnOneMachineIsReadOnTheOther() {
        QString error;
        // No marks yet is not a failure: the result is empty and so is error. A failed read is
        // empty too, so error is what tells the two apart.
        QVERIFY(SharedMarks::Read(Folder(1), error).isEmpty());
        QCOMPARE(error, QString());

        // Quotes, a line break and non-ASCII letters test the escaping. Both numbers lie beyond 32
        // bits (123456789012 against 2147483647), so a narrower integer on the way would change
        // them.
        const SharedMark first{true,
                               false,
                               QStringLiteral("Dr. \"Ng\": ½ page, résumé\nline 2"),
                               QStringLiteral("Ann"),
                               123456789012,
                               1'700'000'000'123};
        // Empty text and zeros have to come back as a mark, not count as a missing one.
        const SharedMark second{false, true, QString(), QStringLiteral("Bob"), 0, 0};
        QCOMPARE(SharedMarks::Write(Folder(0) + QStringLiteral("/memo.wav"), first), QString());
        // A leading dot hides a file on Unix, and a directory listing that does not ask for hidden
        // entries would miss it.
        QCOMPARE(SharedMarks::Write(Folder(0) + QStringLiteral("/.hidden memo.dss"), second),
                 QString());
        QHash<QString, SharedMark> read = SharedMarks::Read(Folder(1), error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.value(QStringLiteral("memo.wav")), first);
        QCOMPARE(read.value(QStringLiteral(".hidden memo.dss")), second);

        // Replaced from the other machine, with nothing left beside it.
        QCOMPARE(SharedMarks::Write(Folder(1) + QStringLiteral("/memo.wav"), second), QString());
        QCOMPARE(SharedMarks::Read(Folder(0), error).value(QStringLiteral("memo.wav")), second);
        // Two dictations were marked, memo.wav twice, so two files are due. Without QDir::Hidden a
        // leftover or a mark with a leading dot would go uncounted.
        QCOMPARE(QDir(MarksOnServer()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void filesThatAreNotMarksAreLeftOut() {
        const SharedMark mark{true, true, QStringLiteral("note"), QStringLiteral("Ann"), 1, 2};
        QCOMPARE(SharedMarks::Write(Folder(0) + QStringLiteral("/good.wav"), mark), QString());
        const QString marks = MarksOnServer();
        // Shared by the oversized file and the two with other endings, so size or name sets those
        // apart, not different content.
        const QByteArray valid = R"({"program": "Auralis 2000", "done": true})";
        QVERIFY(PoolShare::Put(marks + QStringLiteral("garbage.wav.mark"), "\x01not json{"));
        QVERIFY(PoolShare::Put(marks + QStringLiteral("empty.wav.mark"), QByteArray()));
        QVERIFY(PoolShare::Put(marks + QStringLiteral("other.wav.mark"),
                               R"({"program": "Other", "done": true})"));
        // 3 << 20 is 3,145,728 spaces. JSON allows blanks before the object, so the text would
        // still parse; its size is what rules it out.
        QVERIFY(PoolShare::Put(marks + QStringLiteral("huge.wav.mark"),
                               QByteArray(3 << 20, ' ') + valid));
        QVERIFY(PoolShare::Put(marks + QStringLiteral("half.wav.mark.1a2b.tmp"), valid));
        QVERIFY(PoolShare::Put(marks + QStringLiteral("notes.txt"), valid));
        QVERIFY(QDir().mkpath(marks + QStringLiteral("folder.wav.mark")));

        QString error;
        const QHash<QString, SharedMark> read = SharedMarks::Read(Folder(1), error);
        // None of the foreign entries, not even the folder, turns the read into a failure.
        QCOMPARE(error, QString());
        QCOMPARE(read.keys(), QStringList{QStringLiteral("good.wav")});
        QCOMPARE(read.value(QStringLiteral("good.wav")), mark);
    }

    // Marks replaced again and again on one machine while the other reads them: every read finds
    // one whole mark or the other.
    void aReaderNeverSeesHalfAMark() {
        // The marks differ in every field, and their notes are 4000 and 8000 characters long, so a
        // mixed or cut read equals neither.
        const QString note(4000, QLatin1Char('n'));
        const SharedMark one{true, false, note, QStringLiteral("Ann"), 1, 1};
        const SharedMark two{false, true, note + note, QStringLiteral("Bob"), 2, 2};
        const QString dictation = Folder(0) + QStringLiteral("/memo.wav");
        // In place before the writer starts, so an empty read in the loop counts as a miss.
        QCOMPARE(SharedMarks::Write(dictation, one), QString());

        std::atomic<bool> writing{true};
        // Belongs to the writer thread until join(); only the atomic flag is shared while both
        // run.
        QString writeError;
        std::thread writer([&] {
            // The mark in place is one, so starting with two (i = 0) makes each write a real
            // change. The first error ends the loop.
            for (int i = 0; i < 200 && writeError.isEmpty(); ++i)
                writeError = SharedMarks::Write(dictation, i % 2 ? one : two);
            writing = false;
        });
        int reads = 0;
        int whole = 0;
        // Results are only counted here. A failing QCOMPARE would return from the test, and
        // destroying a thread not yet joined ends the process.
        while (writing) {
            QString error;
            const QHash<QString, SharedMark> read = SharedMarks::Read(Folder(1), error);
            const SharedMark seen = read.value(QStringLiteral("memo.wav"));
            ++reads;
            if (error.isEmpty() && read.size() == 1 && (seen == one || seen == two))
                ++whole;
        }
        writer.join();
        QCOMPARE(writeError, QString());
        // Keeps the comparison below from passing on no reads at all.
        QVERIFY(reads > 1);
        QCOMPARE(whole, reads);
    }

    void failuresAreTold() {
        const QString readOnly = share->AddMount(true);
        QVERIFY2(!readOnly.isEmpty(), qPrintable(share->Problem()));
        const QString dictation = readOnly + u'/' + PoolShare::Name(QStringLiteral("/memo.wav"));
        const QString problem = SharedMarks::Write(dictation, SharedMark{});
        QVERIFY2(problem.contains(dictation) && problem.contains(qt_error_string(EROFS)),
                 qPrintable(problem));

        const SharedMark mark{true, false, QString(), QStringLiteral("Ann"), 1, 2};
        // Stored while the server still runs, to be read back after the restart.
        QCOMPARE(SharedMarks::Write(Folder(0) + QStringLiteral("/memo.wav"), mark), QString());
        QVERIFY(share->StopServer());
        // The tests after this one need the share, also when this one fails.
        const auto restart = qScopeGuard([this] { share->StartServer(); });
        QString error;
        QVERIFY(SharedMarks::Read(Folder(1), error).isEmpty());
        QVERIFY2(error.contains(Folder(1)), qPrintable(error));
        QVERIFY(!SharedMarks::Write(Folder(0) + QStringLiteral("/memo.wav"), mark).isEmpty());

        QVERIFY2(share->StartServer(), qPrintable(share->Problem()));
        // error still holds the text of the failed read, so the check after this also shows that a
        // good read clears it.
        QCOMPARE(SharedMarks::Read(Folder(1), error).value(QStringLiteral("memo.wav")), mark);
        QCOMPARE(error, QString());
    }
};

QTEST_GUILESS_MAIN(SharedMarksTest)
#include "test_SharedMarks.moc"
