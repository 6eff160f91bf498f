#include "DictationSettings.h"
#include "InstanceChannel.h"
#include "SettingsAccess.h"
#include "StateFile.h"
#include "StateStore.h"
#include "dictation/DictationFixture.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The real program's --list, as a typist's script runs it: no display of any kind, settings and
// state in a home of the test's own, with and without a running copy of the program.
namespace {

constexpr int WaitMs = 30000;

struct Printed {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

} // namespace

class TestProgramList : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    QString inbox_;

    // This test's homes (set in its own environment), and a display only when asked for.
    QProcessEnvironment Environment(bool offscreen) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (offscreen)
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    // output: where the program's standard output goes; read back when empty.
    Printed List(const QString& output = {}) const {
        QProcess program;
        program.setProcessEnvironment(Environment(false));
        if (!output.isEmpty())
            program.setStandardOutputFile(output);
        QSignalSpy finished(&program, &QProcess::finished);
        program.start(QStringLiteral(PROGRAM), {QStringLiteral("--list")});
        if (!finished.wait(WaitMs) || program.exitStatus() != QProcess::NormalExit)
            return {};
        return {program.exitCode(), program.readAllStandardOutput(),
                program.readAllStandardError()};
    }

    QByteArray Expected() const {
        return QStringLiteral("%1/c\\tx.wav\t2.0\t0\tnew\turgent\t\n"
                              "%1/a.wav\t10.0\t25\tstarted\tnormal\t\n"
                              "%1/b.vox\t1.5\t100\tdone\tnormal\t\n"
                              "%1/d.m4a\t3.5\t0\tnew\tnormal\t\n"
                              "%1/e.wav\t\t\tunreadable\tnormal\t\n")
            .arg(inbox_)
            .toUtf8();
    }

private Q_SLOTS:
    void initTestCase() {
        PrivateHome::Use(home_);
        if (QTest::currentTestFailed())
            return;
        inbox_ = home_.filePath("inbox");
        QVERIFY(QDir().mkpath(inbox_));
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationFolders, inbox_).Save());

        using namespace DictationFixture;
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(10), 500));
        QVERIFY(WriteOld(inbox_ + "/b.vox", QByteArray(6000, '\x10'), 400));
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(1.5), 400));
        QVERIFY(WriteOld(inbox_ + "/c\tx.wav", PcmWave::Silence(2), 300));
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3.5", "-c:a",
                      "aac", inbox_ + "/d.m4a"});
        QVERIFY(ffmpeg.waitForFinished(WaitMs));
        QCOMPARE(ffmpeg.exitCode(), 0);
        Age(inbox_ + "/d.m4a", 200);
        QVERIFY(MakeFifo(inbox_ + "/e.wav"));
        StateStore store(std::make_unique<StateFile>());
        QTRY_VERIFY(store.IsReady());
        store.KeepPosition(*FileKey::Of(inbox_ + "/a.wav"), 2.5);
        store.KeepMark(*FileKey::Of(inbox_ + "/b.vox"), {true, false, {}, {}});
        store.KeepMark(*FileKey::Of(inbox_ + "/c\tx.wav"), {false, true, "x", {}});
        store.Flush();
    }

    // Every dictation of the watched folder, urgent first then the oldest, a VOX file for its
    // WAVE file, a FIFO as unreadable, a tab in a name escaped; the kept position as percent; an
    // M4A file measured by the peaks tool found beside the program.
    void listsWithoutDisplay() {
        const Printed printed = List();
        QCOMPARE(printed.errors, QByteArray());
        QCOMPARE(printed.output, Expected());
        QCOMPARE(printed.exitCode, 0);
    }

    // A running program holds the state file and the instance lock: --list prints the same,
    // and hands nothing to it.
    void listsBesideRunningProgram() {
        QProcess running;
        running.setProcessEnvironment(Environment(true));
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(QStringLiteral(PROGRAM), QStringList());
        const auto stop = qScopeGuard([&running] {
            running.terminate();
            running.waitForFinished(WaitMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(InstanceChannel::SocketPath()), WaitMs);
        const Printed printed = List();
        QCOMPARE(printed.errors, QByteArray());
        QCOMPARE(printed.output, Expected());
        QCOMPARE(printed.exitCode, 0);
        QCOMPARE(running.state(), QProcess::Running);
    }

    // A watched folder that cannot be read: the rest is listed, the folder named, exit 1.
    void reportsUnreadableFolder() {
        const QString gone = home_.filePath("gone");
        QVERIFY(SettingsSchema::Batch()
                    .Set(DictationSettings::DictationFolders, inbox_ + '\n' + gone)
                    .Save());
        const auto restore = qScopeGuard([this] {
            SettingsSchema::Batch().Set(DictationSettings::DictationFolders, inbox_).Save();
        });
        const Printed printed = List();
        QCOMPARE(printed.output, Expected());
        QVERIFY2(QString::fromUtf8(printed.errors).startsWith("Auralis2000: " + gone),
                 printed.errors.constData());
        QCOMPARE(printed.exitCode, 1);
    }
    // Output that cannot be written (a full disk) is an error, not a list.
    void reportsFailedWrite() {
        const Printed printed = List(QStringLiteral("/dev/full"));
        QVERIFY2(printed.errors.startsWith("Auralis2000: the list cannot be written"),
                 printed.errors.constData());
        QCOMPARE(printed.exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestProgramList)
#include "test_ProgramList.moc"
