#include "ActionTable.h"
#include "FileKey.h"
#include "InstanceChannel.h"
#include "PlayerSettings.h"
#include "SettingsAccess.h"
#include "StateFile.h"
#include "WaveformSettings.h"
#include "dictation/DictationFixture.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// The real program (real libmpv, no sound device, offscreen) ended as a desktop ends programs:
// a signal, a write that fails on the way out, a program stopped while later starts hand it
// their work. Settings, state and the instance socket in a home of the test's own.
namespace {

constexpr int WaitMs = 30000;

struct Ended {
    int exitCode = -1;
    QString errors;
};

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    QString memo_;

    QString StateFolder() const { return StateFile::DefaultFolder(); }

    // Where the state file keeps the memo's position; nothing when it keeps none.
    std::optional<double> Written() const {
        const StateFile::Result read = StateFile(StateFolder()).Read();
        return read.state ? read.state->PositionOf(*FileKey::Of(memo_)) : std::nullopt;
    }

    // Sends an action to the running program, as a desktop key does; true once it answered.
    static bool Command(const QString& id) {
        QProcess command;
        command.start(QStringLiteral(PROGRAM), {QStringLiteral("--command"), id});
        return command.waitForFinished(WaitMs) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    }

    // One message of the word processor's extension, as it sends it, and the program's answer.
    static QByteArray Ask(const QByteArray& word, const QString& argument) {
        QLocalSocket socket;
        socket.connectToServer(InstanceChannel::SocketPath());
        if (!socket.waitForConnected(WaitMs))
            return {};
        socket.write(word + '\n' + argument.toUtf8() + '\0');
        QByteArray answer;
        while (socket.waitForReadyRead(WaitMs) || socket.bytesAvailable() > 0) {
            answer += socket.readAll();
            if (socket.state() != QLocalSocket::ConnectedState)
                break;
        }
        return answer + socket.readAll();
    }

    // The program started on the memo, once it listens for later starts.
    void Start(QProcess& program) {
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(PROGRAM), {memo_});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(InstanceChannel::SocketPath()), WaitMs);
    }

    // A jump once the file has loaded (its name is then written among the recent names; a jump
    // before the load does nothing), written by the jumps settling by themselves.
    void JumpToFour(QProcess& program) {
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                const StateFile::Result read = StateFile(StateFolder()).Read();
                return read.state && read.state->Recent().contains(memo_);
            }(),
            WaitMs);
        QVERIFY(Command(QStringLiteral("fast-forward")));
        QTRY_COMPARE_WITH_TIMEOUT(Written(), std::optional<double>(4), WaitMs);
        QCOMPARE(program.state(), QProcess::Running);
    }

    static Ended Wait(QProcess& program) {
        QSignalSpy finished(&program, &QProcess::finished);
        if (program.state() != QProcess::NotRunning && !finished.wait(WaitMs))
            return {};
        if (program.exitStatus() != QProcess::NormalExit)
            return {};
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase() {
        PrivateHome::Use(home_);
        if (QTest::currentTestFailed())
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QVERIFY(SettingsSchema::Batch()
                    .Set(PlayerSettings::AudioOutput, QStringLiteral("null"))
                    .Set(WaveformSettings::ShowWaveform, false)
                    .Save());
        memo_ = home_.filePath("memo.wav");
        QVERIFY(DictationFixture::WriteOld(memo_, PcmWave::Silence(60)));
    }
    void init() {
        QDir(StateFolder()).removeRecursively();
    }

    // Ended by a signal, the program quits through its event loop and writes where playback
    // stood, also a jump made too recently to have been written yet.
    void signalsEndInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM (shutdown, kill)") << SIGTERM;
        QTest::newRow("SIGHUP (terminal closed)") << SIGHUP;
        QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
    }
    void signalsEndInOrder() {
        QFETCH(int, signal);
        QProcess program;
        Start(program);
        JumpToFour(program);
        QVERIFY(Command(QStringLiteral("fast-forward")));
        QCOMPARE(kill(pid_t(program.processId()), signal), 0);
        const Ended ended = Wait(program);
        QCOMPARE(ended.errors, QString());
        QCOMPARE(ended.exitCode, 0);
        QCOMPARE(Written(), std::optional<double>(8));
        QVERIFY(!QFileInfo::exists(InstanceChannel::SocketPath()));
    }

    // A state that cannot be written on the way out is said on standard error, exit 1.
    void failedLastWriteIsSaid() {
        QProcess program;
        Start(program);
        JumpToFour(program);
        const QString file = StateFolder() + "/state.json";
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        QVERIFY(Command(QStringLiteral("fast-forward")));
        QCOMPARE(kill(pid_t(program.processId()), SIGTERM), 0);
        const Ended ended = Wait(program);
        QVERIFY2(ended.errors.contains("Auralis2000: ") && ended.errors.contains(file),
                 qPrintable(ended.errors));
        QCOMPARE(ended.exitCode, 1);
    }

    // Every action of the table reaches the running program through --command and is answered,
    // the dialogs and windows some open included; the program runs on.
    void everyCommandIsAnswered() {
        QProcess program;
        Start(program);
        for (const QString& id : ActionTable::Ids())
            QVERIFY2(Command(id), qPrintable(id));
        QVERIFY(!Command(QStringLiteral("no-such-action")));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QCOMPARE(Wait(program).exitCode, 0);
    }

    // The word processor's requests: the time mark of the position, going to the mark before
    // the cursor, a flag; each refused with a reason where it cannot be done.
    void wordProcessorRequests() {
        QProcess program;
        Start(program);
        JumpToFour(program);
        QCOMPARE(Ask("timestamp", {}), QByteArray("handled\n[00:00:04]\n"));
        QCOMPARE(Ask("goto-mark", QStringLiteral("20\nSaid at [00:00:30], then [00:00:45] here")),
                 QByteArray("handled\n"));
        QTRY_COMPARE_WITH_TIMEOUT(Written(), std::optional<double>(30), WaitMs);
        QCOMPARE(Ask("flag", QStringLiteral("name?")), QByteArray("handled\n00:00:30\n"));
        QVERIFY(Ask("goto-mark", QStringLiteral("3\nNo mark here")).startsWith("refused\n"));
        QVERIFY(Ask("goto-mark", QStringLiteral("garbage")).startsWith("refused\n"));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QCOMPARE(Wait(program).exitCode, 0);
    }

    // A program that does not act on what is handed to it (stopped here, as one held up or
    // ending) is reported by the later start, which never counts it as done.
    void stoppedProgramIsReported() {
        QProcess program;
        Start(program);
        const auto end = qScopeGuard([&program] {
            kill(pid_t(program.processId()), SIGCONT);
            program.terminate();
            program.waitForFinished(WaitMs);
        });
        QCOMPARE(kill(pid_t(program.processId()), SIGSTOP), 0);
        QProcess command;
        command.start(QStringLiteral(PROGRAM), {QStringLiteral("--command"), "rewind"});
        QVERIFY(command.waitForFinished(WaitMs));
        QCOMPARE(command.exitCode(), 1);
        QVERIFY2(command.readAllStandardError().contains("does not answer"), "no message");
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "test_ProgramEnd.moc"
