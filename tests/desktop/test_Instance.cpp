#include "InstanceServer.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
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
        qputenv("XDG_CONFIG_HOME", runtime_.filePath(QStringLiteral("config")).toUtf8());
    }

    void messagesSurviveTheChannel_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("open") << QByteArray("open\n/d/memo 1.wav") << true;
        QTest::newRow("command") << QByteArray("command\nrewind") << true;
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

    // A second start hands over its name and ends; --command hands over an action.
    void laterStartsHandOver() {
        InstanceServer server;
        QVERIFY(server.Listen());
        QSignalSpy received(&server, &InstanceServer::Received);
        QCOMPARE(Run({QStringLiteral("/d/memo.wav")}).first, 0);
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("rewind")}).first, 0);
        QTRY_COMPARE(Messages(received),
                     (Received{{int(InstanceChannel::Kind::Open), "/d/memo.wav"},
                               {int(InstanceChannel::Kind::Command), "rewind"}}));
        const auto [unknown, message] = Run({QStringLiteral("--command"), QStringLiteral("nope")});
        QCOMPARE(unknown, 2);
        QVERIFY2(message.contains(QStringLiteral("unknown command")), qPrintable(message));
        // Another program already listens: this one does not take the socket over.
        InstanceServer second;
        QVERIFY(!second.Listen());
    }

    void commandWithoutAProgramSaysSo() {
        const auto [exitCode, message] = Run({QStringLiteral("--command"), QStringLiteral("end")});
        QCOMPARE(exitCode, 1);
        QVERIFY2(message.contains(QStringLiteral("not running")), qPrintable(message));
    }

    // An over-long message is dropped; the next one is heard.
    void overLongMessageIsDropped() {
        InstanceServer server;
        QVERIFY(server.Listen());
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
        QVERIFY(server.Listen());
        QSignalSpy received(&server, &InstanceServer::Received);
        QCOMPARE(Run({QStringLiteral("--command"), QStringLiteral("beginning")}).first, 0);
        QTRY_COMPARE(received.count(), 1);
    }
};

QTEST_MAIN(TestInstance)
#include "test_Instance.moc"
