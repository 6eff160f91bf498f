/*
 * Runs AlignProcess against small shell scripts and checks both directions of its protocol: what
 * it writes to the program's standard input, and whether Found or Refused follows from what the
 * program prints and how it exits. The scripts go into one temporary folder and leave side files
 * beside themselves, named after $0, from which the tests learn what was sent and which processes
 * were started. Signals arrive through the event loop, so each spy is set up before Find and
 * waited on after it. Process ends are looked up in /proc, which ties the tests to Linux.
 */
#include "AlignProcess.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The sentence finder's client, driving stand-ins of auralis-align: shell scripts that answer as
// told, sleep, or crash.
namespace {

// Whether a process has ended (a zombie left for its parent to reap counts as ended).
bool Ended(qint64 pid) {
    // No entry under /proc means the process has ended and been reaped, so a failed open counts as
    // ended.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // state letter is taken from after the last ')'. In "4711 (sh) Z 1" that is index 8, and the
    // letter is at 10.
    const QByteArray line = status.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestAlignProcess : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // A stand-in for auralis-align running body under /bin/sh.
    QString Script(const QString& name, const QByteArray& body) {
        // The script's full path is also its $0, so side files such as "$0.pid" land in the same
        // folder. An empty path is returned when the script cannot be written.
        const QString path = folder_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body + '\n') < 0)
            return {};
        // Closing flushes the buffered text and gives up write access; Linux refuses to execute a
        // file that is still open for writing.
        file.close();
        // A file created by QFile is not executable, so without this the script could not be
        // started.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A stand-in that starts a child which would sleep for a minute, and writes the child's
    // number to name.pid.
    QString Sleeper(const QString& name) {
        // The trailing wait keeps the shell alive beside its child. That makes two processes, and
        // ending the shell alone would leave the sleep running.
        return Script(name, "sleep 60 & echo $! > \"$0.pid\"; wait");
    }

    // Gives -1 while the file does not exist and 0 while it exists but is still empty, so callers
    // test for a number above 0.
    qint64 SleeperChild(const QString& program) {
        QFile pid(program + QStringLiteral(".pid"));
        if (!pid.open(QIODevice::ReadOnly))
            return -1;
        return pid.readAll().trimmed().toLongLong();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(folder_.isValid()); }

    // The request as the tool reads it (appended to, as the spare started after the answer runs
    // the same stand-in).
    void PassesTheRequestOn() {
        // cat returns only at the end of its input, so the client has to close the pipe after the
        // request. The answer is printed after that, so the request file is complete once Found
        // arrives.
        const QString program =
            Script(QStringLiteral("echo"), "cat >> \"$0.request\"; echo 'found 1 1'");
        AlignProcess finder(program);
        QSignalSpy found(&finder, &AlignSource::Found);
        // Holds an option, quotes, a line break and shell substitutions. The sentence comes last
        // in the request and is expected byte for byte, without escaping, so it may span lines.
        const QString sentence =
            QStringLiteral("--help \u201cCaf\u00e9\u201d;\n$(rm -rf x) `y` 'z' \\ \u00a0end");
        // The file name has a line to itself, so its line break must be escaped. The percent sign
        // is escaped too: "%41" goes out as "%2541", otherwise it would be read back as "A".
        finder.Find(QStringLiteral("-name with\nspaces %41\u00e9.wav"), 1.5, 181.25, 90, sentence);
        QVERIFY(found.wait());
        QFile request(program + QStringLiteral(".request"));
        QVERIFY(request.open(QIODevice::ReadOnly));
        QCOMPARE(request.readAll(),
                 "1.500 181.250 90.000\n-name%20with%0Aspaces%20%2541%C3%A9.wav\n" +
                     sentence.toUtf8());
    }

    // Once a request is answered, the next one's auralis-align is started and waits for it (its
    // model loaded); the next request goes to it, and the finder going ends it.
    void SpareWaitsForTheNextRequest() {
        // The process number is written before cat starts to read, so a process that is still
        // waiting for its request already counts as started.
        const QString program =
            Script(QStringLiteral("spare"),
                   "echo $$ >> \"$0.started\"; cat > /dev/null; echo 'found 1 1'");
        const auto started = [&program] {
            QFile file(program + QStringLiteral(".started"));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n')
                                                  : QList<QByteArray>();
        };
        auto finder = std::make_unique<AlignProcess>(program);
        QSignalSpy found(finder.get(), &AlignSource::Found);
        finder->Find(QStringLiteral("a.wav"), 0, 60, 30, QStringLiteral("he was not"));
        QVERIFY(found.wait());
        // The second line comes from the spare, which starts without a further call to Find.
        QTRY_COMPARE(started().size(), 2);
        finder->Find(QStringLiteral("a.wav"), 0, 60, 30, QStringLiteral("he was not"));
        QCOMPARE(started().size(), 2);
        QVERIFY(found.wait());
        // The three lines are the process of the first request, the spare that served the second,
        // and the spare that replaced it.
        QTRY_COMPARE(started().size(), 3);
        finder.reset();
        // Checked without a retry: the spare must have ended by the time the finder's destructor
        // returns, though it may still be a zombie.
        QVERIFY(Ended(started().back().toLongLong()));
    }

    // The start and skipped columns are compared only in rows with found set, and reason only in
    // the others. Doubled backslashes reach the shell as single ones, for printf to turn into line
    // breaks and bytes.
    void Answers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("start");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QString>("reason");
        QTest::newRow("found") << QByteArray("echo 'found 12.345 0.812'") << true << 12.345
                               << QStringList{} << QString();
        QTest::newRow("found, words skipped")
            << QByteArray("printf 'skipped xyzzy\\nskipped caf\\303\\251\\nfound 0.000 0.5\\n'")
            << true << 0.0 << QStringList{"xyzzy", QStringLiteral("caf\u00e9")} << QString();
        QTest::newRow("not found")
            << QByteArray("echo 'refused not-found'; exit 3") << false << 0.0 << QStringList{}
            << "The sentence was not found near this position.";
        QTest::newRow("too few known words")
            << QByteArray("printf 'skipped xyzzy\\nskipped plugh\\nrefused no-words\\n'; exit 3")
            << false << 0.0 << QStringList{}
            << "The sentence is too short to find without the words the speech recogniser does "
               "not know (xyzzy, plugh).";
        QTest::newRow("too few words")
            << QByteArray("echo 'refused no-words'; exit 3") << false << 0.0 << QStringList{}
            << "The sentence is too short to find: it needs at least 2 words.";
        // Of the two lines on standard error, only the last becomes the reason, without the
        // program's name in front.
        QTest::newRow("file not read")
            << QByteArray("echo 'auralis-align: warming up' >&2; "
                          "echo 'auralis-align: Cannot read a.wav: Format not recognised.' >&2; "
                          "exit 1")
            << false << 0.0 << QStringList{} << "Cannot read a.wav: Format not recognised.";
        // The answer printed before the crash is complete, yet it must not be reported: how the
        // program ended outweighs what it printed.
        QTest::newRow("crashed") << QByteArray("echo 'found 1 1'; kill -SEGV $$") << false << 0.0
                                 << QStringList{} << "The sentence finder stopped unexpectedly.";
        QTest::newRow("found without numbers")
            << QByteArray("echo 'found soon'") << false << 0.0 << QStringList{}
            << "The sentence finder gave an answer that cannot be read.";
        // One unknown line spoils the entire answer, even with a valid found line after it.
        QTest::newRow("a line the protocol lacks")
            << QByteArray("echo 'hello'; echo 'found 1 1'") << false << 0.0 << QStringList{}
            << "The sentence finder gave an answer that cannot be read.";
        // The same line with exit status 3 is a proper refusal, as in the "not found" row; here
        // the status contradicts it.
        QTest::newRow("refused, yet exit status 0")
            << QByteArray("echo 'refused not-found'") << false << 0.0 << QStringList{}
            << "The sentence finder gave an answer that cannot be read.";
        QTest::newRow("nothing") << QByteArray("exit 0") << false << 0.0 << QStringList{}
                                 << "The sentence finder gave an answer that cannot be read.";
    }
    void Answers() {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(double, start);
        QFETCH(QStringList, skipped);
        QFETCH(QString, reason);
        // Each row writes its body over the same script file. The finder is local to the call, so
        // the previous row's finder is gone by then.
        AlignProcess finder(Script(QStringLiteral("answer"), body));
        QSignalSpy founds(&finder, &AlignSource::Found);
        QSignalSpy refusals(&finder, &AlignSource::Refused);
        finder.Find(QStringLiteral("a.wav"), 0, 60, 30, QStringLiteral("he was not"));
        // Waits for whichever signal comes first, so a wrong kind of answer fails the counts below
        // at once instead of running into a timeout.
        QTRY_COMPARE(founds.count() + refusals.count(), 1);
        if (found) {
            QCOMPARE(founds.count(), 1);
            QCOMPARE(founds.front().at(0).toDouble(), start);
            QCOMPARE(founds.front().at(2).toStringList(), skipped);
        } else {
            QCOMPARE(refusals.count(), 1);
            QCOMPARE(refusals.front().at(0).toString(), reason);
        }
    }

    void TimeLimitKillsTheGroup() {
        const QString program = Sleeper(QStringLiteral("slow"));
        // The script never answers within this limit, so the refusal can only come from the limit.
        // It still has to leave the shell time to start its child and write the number, which is
        // read below.
        AlignProcess finder(program, 300);
        QSignalSpy refusals(&finder, &AlignSource::Refused);
        finder.Find(QStringLiteral("a.wav"), 0, 60, 30, QStringLiteral("he was not"));
        QVERIFY(refusals.wait());
        QVERIFY2(refusals.front().at(0).toString().contains(QStringLiteral("took longer")),
                 qPrintable(refusals.front().at(0).toString()));
        const qint64 child = SleeperChild(program);
        QVERIFY(child > 0);
        // The sleep is a child of the script, not of the client, so its end shows that the kill
        // reached beyond the shell.
        QTRY_VERIFY(Ended(child));
    }

    // A request dropped by Stop, by a newer one or by the finder going sends nothing, not even
    // when its killed child is reaped, and ends whatever it started.
    void DroppedRequestsEnd_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop") << "stop";
        QTest::newRow("newer request") << "newer";
        QTest::newRow("finder deleted") << "delete";
    }
    void DroppedRequestsEnd() {
        QFETCH(QString, how);
        // A name for each row keeps one row from reading the process number left by another.
        const QString program = Sleeper(QStringLiteral("dropped-") + how);
        auto finder = std::make_unique<AlignProcess>(program);
        QSignalSpy founds(finder.get(), &AlignSource::Found);
        QSignalSpy refusals(finder.get(), &AlignSource::Refused);
        finder->Find(QStringLiteral("a.wav"), 0, 60, 30, QStringLiteral("he was not"));
        // The request is dropped only once its child runs; earlier there would be no child whose
        // end could be checked.
        QTRY_VERIFY(SleeperChild(program) > 0);
        const qint64 child = SleeperChild(program);
        // No answer has come yet, so no spare exists and the process found is the one serving this
        // request. The QPointer turns null when that object is deleted.
        const QPointer<QProcess> dropped = finder->findChild<QProcess*>();
        QVERIFY(dropped);
        if (how == QLatin1String("stop"))
            finder->Stop();
        else if (how == QLatin1String("newer"))
            finder->Find(QStringLiteral("b.wav"), 0, 60, 30, QStringLiteral("he was not"));
        else
            finder.reset();
        QTRY_VERIFY(Ended(child));
        // Gone once its end has been seen.
        QTRY_VERIFY(dropped.isNull());
        // Counted only after the child has ended and the process object is gone, so a signal sent
        // on the way there is caught as well.
        QCOMPARE(founds.count() + refusals.count(), 0);
        if (finder) {
            // After "newer", waits until the second request's script has changed the number file,
            // so that Stop has a running request to end. After "stop" nothing else was started and
            // the condition holds at once.
            QTRY_VERIFY(SleeperChild(program) != child || how == QLatin1String("stop"));
            finder->Stop();
        }
    }

    void MissingProgramRefusesLater() {
        AlignProcess finder(folder_.filePath(QStringLiteral("no-such-program")));
        QSignalSpy refusals(&finder, &AlignSource::Refused);
        finder.Find(QStringLiteral("a.wav"), 0, 60, 30, QStringLiteral("he was not"));
        // Find must return before the refusal is sent, so a caller never gets the signal in the
        // middle of its own call.
        QCOMPARE(refusals.count(), 0);
        QVERIFY(refusals.wait());
        QVERIFY(refusals.front().at(0).toString().contains(QStringLiteral("cannot be started")));
    }

    void OverlongSentenceRefusedLater() {
        // The script would answer any request with found, so the empty founds spy at the end shows
        // that no answer was taken from it.
        AlignProcess finder(Script(QStringLiteral("never"), "echo 'found 1 1'"));
        QSignalSpy founds(&finder, &AlignSource::Found);
        QSignalSpy refusals(&finder, &AlignSource::Refused);
        finder.Find(QStringLiteral("a.wav"), 0, 60, 30, QString(70000, QLatin1Char('a')));
        QCOMPARE(refusals.count(), 0);
        QVERIFY(refusals.wait());
        QCOMPARE(refusals.front().at(0).toString(),
                 QStringLiteral("The sentence is too long to look for."));
        QCOMPARE(founds.count(), 0);
    }
};

// A QCoreApplication is enough: the waits get their event loop and no display is needed.
QTEST_GUILESS_MAIN(TestAlignProcess)
#include "test_AlignProcess.moc"
