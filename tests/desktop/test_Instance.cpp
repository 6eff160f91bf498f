#include "InstanceServer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// One program at a time: this test's server stands for the running program; the real program,
// started as a second process, hands it its name or command.
namespace {

constexpr int WaitMs = 30000;

using Received = QList<QPair<int, QString>>;

Received Messages(const QSignalSpy& spy) {
    Received messages;
    for (const QList<QVariant>& signal : spy) {
        const auto message = signal.first().value<InstanceChannel::Message>();
        messages << qMakePair(int(message.kind), message.argument);
    }
    return messages;
}

} // namespace

class TestInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_;

    // Runs the program to its end without blocking this test's event loop, which answers it.
    std::pair<int, QString> Run(const QStringList& arguments) {
        QProcess program;
        QSignalSpy finished(&program, &QProcess::finished);
        program.start(QStringLiteral(PROGRAM), arguments);
        if (!finished.wait(WaitMs))
            return {-1, {}};
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(name, runtime_.filePath(QString::fromLatin1(name)).toUtf8());
    }

    void messagesSurviveTheChannel_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("open") << QByteArray("open\n/d/memo 1.wav") << true;
        QTest::newRow("command") << QByteArray("command\nrewind") << true;
        QTest::newRow("timestamp") << QByteArray("timestamp\n") << true;
        QTest::newRow("goto-mark") << QByteArray("goto-mark\n3\nat [00:01:02]") << true;
        QTest::newRow("play-from") << QByteArray("play-from\nThe patient, \xc3\xa9 here.") << true;
        QTest::newRow("flag") << QByteArray("flag\n") << true;
        QTest::newRow("unknown kind") << QByteArray("delete\n/d") << false;
        QTest::newRow("no kind") << QByteArray("rewind") << false;
        QTest::newRow("over the limit")
            << QByteArray("open\n") + QByteArray(InstanceChannel::MaxMessageBytes, 'a') << false;
    }
    void messagesSurviveTheChannel() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const std::optional<InstanceChannel::Message> message = InstanceChannel::Decode(bytes);
        QCOMPARE(message.has_value(), valid);
        if (valid)
            QCOMPARE(InstanceChannel::Encode(*message), bytes);
    }

    // What the running program answers: handled, with a line of data where there is one, or
    // refused with the reason; a line break in either stays on its line.
    void answers_data() {
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("done") << true << "" << QByteArray("handled\n");
        QTest::newRow("data") << true << "[00:01:02]" << QByteArray("handled\n[00:01:02]\n");
        QTest::newRow("refused") << false << "No file\nis loaded."
                                 << QByteArray("refused\nNo file is loaded.\n");
        QTest::newRow("refused, no reason") << false << "" << QByteArray("refused\n\n");
    }
    void answers() {
        QFETCH(bool, handled);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(InstanceChannel::EncodeAnswer({handled, text}), bytes);
    }

    // The cursor of a goto-mark message counts code points; QString counts UTF-16 units, two for
    // a character beyond the basic plane.
    void cursorInParagraph_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("at");
        QTest::newRow("start") << "0\n[00:01:02] text" << 0;
        QTest::newRow("inside") << "5\n[00:01:02] text" << 5;
        QTest::newRow("end") << "3\nabc" << 3;
        QTest::newRow("after an emoji") << QString::fromUtf8("2\n\xf0\x9f\x98\x80" "a") << 3;
        QTest::newRow("past the end") << "4\nabc" << -1;
        QTest::newRow("no number") << "x\nabc" << -1;
        QTest::newRow("negative") << "-1\nabc" << -1;
        QTest::newRow("no paragraph") << "3" << -1;
    }
    void cursorInParagraph() {
        QFETCH(QString, argument);
        QFETCH(int, at);
        const std::optional<InstanceChannel::CursorInParagraph> cursor =
            InstanceChannel::CursorOf(argument);
        QCOMPARE(cursor ? int(cursor->at) : -1, at);
    }

    // A second start hands over its name and ends; --command hands over an action.
    void laterStartsHandOver() {
        InstanceServer server;
        QCOMPARE(server.Listen(), InstanceServer::Outcome::Listening);
        QSignalSpy received(&server, &InstanceServer::Received);
        QCOMPARE(Run({QStringLiteral("/d/memo.wav")}).first, 0);
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("rewind")}).first, 0);
        QTRY_COMPARE(Messages(received),
                     (Received{{int(InstanceChannel::Kind::Open), "/d/memo.wav"},
                               {int(InstanceChannel::Kind::Command), "rewind"}}));
        // Another program runs, though it answers nothing now (as one stopped or busy): this one
        // does not take the socket over.
        InstanceServer second;
        QCOMPARE(second.Listen(), InstanceServer::Outcome::RunsElsewhere);
        QVERIFY(QFileInfo::exists(InstanceChannel::SocketPath()));
    }

    // A program that does not act on what it is handed (its event loop held up, stopped, or
    // ended while it shuts down) is not counted as having taken it: the later start says so.
    void unansweredHandOverIsReported_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("event loop held up") << false;
        QTest::newRow("stopped listening, shutting down") << true;
    }
    void unansweredHandOverIsReported() {
        QFETCH(bool, closed);
        InstanceServer server;
        QCOMPARE(server.Listen(), InstanceServer::Outcome::Listening);
        QSignalSpy received(&server, &InstanceServer::Received);
        if (closed)
            server.Close();
        // Waited for without this test's event loop, which is the server's.
        QProcess program;
        program.start(QStringLiteral(PROGRAM), {QStringLiteral("--command"), QStringLiteral("end")});
        QVERIFY(program.waitForFinished(WaitMs));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("does not answer"));
        if (closed) {
            QCoreApplication::processEvents();
            QCOMPARE(received.count(), 0);
        }
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringList{"--command", "nope"} << "unknown command";
        QTest::newRow("none") << QStringList{"--command"} << "needs a command";
        QTest::newRow("more after it")
            << QStringList{"--command", "play", "extra"} << "nothing after it";
    }
    // Nothing is handed to the running program: a command line taken as a name would unload the
    // dictation.
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        InstanceServer server;
        QCOMPARE(server.Listen(), InstanceServer::Outcome::Listening);
        QSignalSpy received(&server, &InstanceServer::Received);
        const auto [exitCode, printed] = Run(arguments);
        QCOMPARE(exitCode, 2);
        QVERIFY2(printed.contains(message), qPrintable(printed));
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("end")}).first, 0);
        QTRY_COMPARE(Messages(received), (Received{{int(InstanceChannel::Kind::Command), "end"}}));
    }

    // Starts at the same moment agree on one program; the others hand it their names and end.
    void simultaneousStartsLeaveOne() {
        constexpr int Starts = 6;
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int i = 0; i < Starts; ++i) {
            programs.push_back(std::make_unique<QProcess>());
            programs.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        for (const auto& program : programs)
            program->start(QStringLiteral(PROGRAM), {QStringLiteral("/none/memo.wav")});
        const auto finished = [&] {
            int count = 0;
            for (const auto& program : programs)
                count += program->state() == QProcess::NotRunning ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(finished(), Starts - 1, WaitMs);
        for (const auto& program : programs)
            if (program->state() == QProcess::NotRunning)
                QCOMPARE(program->exitCode(), 0);
        // The one left answers later starts.
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("end")}).first, 0);
        QCOMPARE(finished(), Starts - 1);
        for (const auto& program : programs) {
            if (program->state() != QProcess::NotRunning) {
                QSignalSpy ended(program.get(), &QProcess::finished);
                program->terminate();
                QVERIFY(ended.wait(WaitMs));
            }
        }
    }

    // Only a socket of ours is replaced; anything else at its name is left and reported, and
    // later starts hand nothing to it.
    void oddFilesAtTheSocketPath_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reported");
        QTest::newRow("file") << "file" << "a file";
        QTest::newRow("folder") << "folder" << "a folder";
        QTest::newRow("link to another program's socket") << "link" << "a symbolic link";
    }
    void oddFilesAtTheSocketPath() {
        QFETCH(QString, kind);
        QFETCH(QString, reported);
        const QString path = InstanceChannel::SocketPath();
        // A socket an earlier program left.
        QFile::remove(path);
        QLocalServer other;
        QVERIFY(other.listen(runtime_.filePath(QStringLiteral("other.socket"))));
        if (kind == QStringLiteral("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(QFile::link(other.fullServerName(), path));
        }
        {
            InstanceServer server;
            QCOMPARE(server.Listen(), InstanceServer::Outcome::Refused);
            QVERIFY2(server.Problem().contains(reported), qPrintable(server.Problem()));
            QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("end")}).first, 1);
            QVERIFY(!other.hasPendingConnections());
        }
        const QFileInfo left(path);
        QVERIFY(left.exists() || left.isSymLink());
        QCOMPARE(left.isDir(), kind == QStringLiteral("folder"));
        QVERIFY(left.isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }

    // A runtime folder that others can reach is not used for the socket.
    void sharedRuntimeFolderIsNotUsed_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("used");
        QTest::newRow("private") << 0700 << true;
        QTest::newRow("world-writable") << 01777 << false;
        QTest::newRow("group-readable") << 0750 << false;
    }
    void sharedRuntimeFolderIsNotUsed() {
        QFETCH(int, mode);
        QFETCH(bool, used);
        const QString folder = runtime_.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(mode)), 0);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
        const QString path = InstanceChannel::SocketPath();
        qputenv("XDG_RUNTIME_DIR", saved);
        QCOMPARE(path.startsWith(folder + QLatin1Char('/')), used);
        QVERIFY(!path.isEmpty());
    }

    void commandWithoutAProgramSaysSo() {
        const auto [exitCode, message] = Run({QStringLiteral("--command"), QStringLiteral("end")});
        QCOMPARE(exitCode, 1);
        QVERIFY2(message.contains(QStringLiteral("not running")), qPrintable(message));
    }

    // An over-long message is dropped; the next one is heard.
    void overLongMessageIsDropped() {
        InstanceServer server;
        QCOMPARE(server.Listen(), InstanceServer::Outcome::Listening);
        QSignalSpy received(&server, &InstanceServer::Received);
        QLocalSocket flood;
        flood.connectToServer(InstanceChannel::SocketPath());
        QVERIFY(flood.waitForConnected(WaitMs));
        flood.write("open\n" + QByteArray(2 * InstanceChannel::MaxMessageBytes, 'a'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("end")}).first, 0);
        QTRY_COMPARE(Messages(received), (Received{{int(InstanceChannel::Kind::Command), "end"}}));
    }

    // A socket left behind by a program that died is taken over.
    void staleSocketIsTakenOver() {
        const QByteArray path = InstanceChannel::SocketPath().toUtf8();
        const int left = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QCOMPARE(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(left);
        InstanceServer server;
        QCOMPARE(server.Listen(), InstanceServer::Outcome::Listening);
        QSignalSpy received(&server, &InstanceServer::Received);
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("beginning")}).first, 0);
        QTRY_COMPARE(received.count(), 1);
    }
};

QTEST_MAIN(TestInstance)
#include "test_Instance.moc"
