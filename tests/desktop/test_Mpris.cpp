#include "ActionTable.h"
#include "support/TransportTable.h"
#include "FakeMediaPlayer.h"
#include "MprisService.h"
#include "PlayRate.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <unistd.h>

// The desktop's media controls as outside clients (playerctl, dbus-send) see them, on the
// private session bus that CTest starts for this test. The program is a fake player with the
// real action table; the rate list is a text.
namespace {

constexpr int WaitMs = 30000;
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

struct Program {
    FakeMediaPlayer player;
    QString rate = PlayRate::NormalRate;
    int raised = 0;
    TransportTable transport{player};
    ActionTable& actions = transport.actions;
    // Choosing a rate changes the list, whose change the window reports.
    MprisService service{{player, actions, [this] { return rate; },
                          [this](const QString& text) {
                              rate = text;
                              service.RateChanged();
                          },
                          [this] { ++raised; },
                          [this](const QString& name) {
                              player.commands << QStringLiteral("Open ") + name;
                          }}};

    // A file is loaded (an empty name unloaded) as the player reports it: name, length,
    // position, then the state.
    void Load(const QString& name, int state) {
        const bool loaded = !name.isEmpty();
        player.fileName = name;
        player.duration = loaded ? 90 : 0;
        player.position = loaded ? 12 : 0;
        player.playState = state;
        Q_EMIT player.OpenStateChanged(loaded ? 0 : 2, loaded ? 2 : 0);
        Q_EMIT player.DurationChanged(0, player.duration);
        Q_EMIT player.PlayStateChanged(state);
    }
};

struct Run {
    int exitCode = -1;
    QString output;
    QString error;
};

// Runs a client to its end while this process's event loop answers it on the bus.
Run RunClient(const QString& program, const QStringList& arguments) {
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!process.waitForStarted(WaitMs) || !finished.wait(WaitMs))
        return {-1, {}, program + QStringLiteral(" did not run to its end")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

Run Playerctl(const QStringList& arguments) {
    return RunClient(QStringLiteral("playerctl"),
                     QStringList{QStringLiteral("--player=Auralis2000")} + arguments);
}

// What the bus tells a client that listens to the player.
class BusWatch : public QObject {
    Q_OBJECT

public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

    bool Listen(QDBusConnection bus, const QString& service) {
        return bus.connect(service, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this,
                           SLOT(PropertiesChanged(QString, QVariantMap, QStringList))) &&
               bus.connect(service, ObjectPath, PlayerInterface, QStringLiteral("Seeked"), this,
                           SLOT(Seeked(qlonglong)));
    }

public Q_SLOTS:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface == PlayerInterface)
            changes << changed;
    }
    void Seeked(qlonglong position) { seeks << position; }
};

} // namespace

class TestMpris : public QObject {
    Q_OBJECT

private:
    QString address_;

    // libdbus reads the session bus's address once per process (see withoutSessionBus), so the
    // tests after it connect by address; each name is one connection, shared by the tests.
    QDBusConnection Bus(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

    bool Start(Program& program) const {
        return program.service.Start(Bus(QStringLiteral("program")));
    }

private Q_SLOTS:
    void initTestCase() {
        address_ = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY2(!address_.isEmpty(), "run under dbus-run-session");
    }

    // First of all: the session bus the program itself would use, pointing nowhere. The service
    // stays off and the program works on.
    void withoutSessionBus() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        Program program;
        QVERIFY(!program.service.Start());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        QVERIFY(!program.service.IsRunning());
        QVERIFY(program.service.ServiceName().isEmpty());
        program.Load(QStringLiteral("/d/memo.wav"), MediaPlayerControl::Paused);
        Q_EMIT program.player.PositionChanged(12, 20);
        program.service.RateChanged();
        QVERIFY(program.actions.Run(ActionTable::PlayPause));
        QCOMPARE(program.player.commands, QStringList{"Play"});
    }

    // What the player says it cannot do (play with nothing loaded, go to a next track),
    // playerctl refuses itself.
    void playerctlDrivesThePlayer_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("commands");
        const QString memo = QStringLiteral("/d/memo 1.wav");
        const auto row = [&memo](const char* name, const QStringList& arguments, int state,
                                 const QString& output, const QStringList& commands) {
            QTest::newRow(name) << arguments << memo << state << false << output << commands;
        };
        const int paused = MediaPlayerControl::Paused;
        const int playing = MediaPlayerControl::Playing;
        row("status", {"status"}, paused, "Paused", {});
        // Opened at a resume point: not playing, and not at the beginning.
        row("status, loaded at a resume point", {"status"}, int(MediaPlayerControl::Stopped),
            "Paused", {});
        row("play-pause", {"play-pause"}, paused, "", {"Play"});
        row("pause", {"pause"}, playing, "", {"Pause"});
        row("stop", {"stop"}, playing, "", {"Pause", "SetCurrentPosition 0"});
        row("seek back", {"position", "5-"}, paused, "", {"SetCurrentPosition 7"});
        row("seek back past the start", {"position", "20-"}, paused, "", {"SetCurrentPosition 0"});
        row("seek past the end", {"position", "100+"}, paused, "", {"SetCurrentPosition 90"});
        row("set position", {"position", "20"}, paused, "", {"SetCurrentPosition 20"});
        row("set position past the end", {"position", "95"}, paused, "", {});
        row("position", {"position"}, paused, "12.000000", {});
        row("metadata", {"metadata", "--format", "{{xesam:title}}|{{mpris:length}}|{{xesam:url}}"},
            paused, "memo 1.wav|90000000|file:///d/memo%201.wav", {});
        QTest::newRow("next") << QStringList{"next"} << memo << playing << true << ""
                              << QStringList{};
        QTest::newRow("status, nothing loaded")
            << QStringList{"status"} << QString() << int(MediaPlayerControl::Stopped) << false
            << "Stopped" << QStringList{};
        QTest::newRow("play-pause, nothing loaded")
            << QStringList{"play-pause"} << QString() << int(MediaPlayerControl::Stopped) << true
            << "" << QStringList{};
        QTest::newRow("metadata of an address with a password")
            << QStringList{"metadata", "--format", "{{xesam:title}}|{{xesam:url}}"}
            << "https://ann:secret@host.example/d/memo.mp3?x=1" << paused << false
            << "memo.mp3|https://ann@host.example/d/memo.mp3?x=1" << QStringList{};
    }
    void playerctlDrivesThePlayer() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, loaded);
        QFETCH(int, state);
        QFETCH(bool, refused);
        Program program;
        QVERIFY(Start(program));
        program.Load(loaded, state);
        const Run run = Playerctl(arguments);
        QVERIFY2((run.exitCode == 0) != refused, qPrintable(run.error));
        QTEST(run.output, "output");
        QTEST(program.player.commands, "commands");
    }

    // Calls that playerctl does not make, or refuses while nothing is loaded. A written rate
    // selects the list's nearest item, 0 pauses instead; a position for a track that is no
    // longer loaded is ignored.
    void callsOnTheBus_data() {
        QTest::addColumn<QStringList>("call");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("commands");
        const QString memo = QStringLiteral("/d/memo.wav");
        const auto rate = [&memo](const char* name, const QString& written, const QString& chosen,
                                  const QStringList& commands) {
            QTest::newRow(name) << QStringList{"org.freedesktop.DBus.Properties.Set",
                                               "string:" + PlayerInterface, "string:Rate",
                                               "variant:double:" + written}
                                << memo << chosen << commands;
        };
        rate("rate between items", "1.12", "1.10", {});
        rate("rate between the last two", "1.7", "2.00", {});
        rate("rate below the list", "0.3", "0.60", {});
        rate("rate above the list", "3.5", "2.00", {});
        rate("rate 0", "0", "1.00", {"Pause"});
        rate("rate infinite", "inf", "2.00", {});
        rate("rate huge", "1e308", "2.00", {});
        rate("rate -infinite", "-inf", "1.00", {"Pause"});
        const auto volume = [&memo](const char* name, const QString& written,
                                    const QStringList& commands) {
            QTest::newRow(name) << QStringList{"org.freedesktop.DBus.Properties.Set",
                                               "string:" + PlayerInterface, "string:Volume",
                                               "variant:double:" + written}
                                << memo << "1.00" << commands;
        };
        volume("volume", "0.4", {"SetVolume 40"});
        volume("volume louder than full", "7", {"SetVolume 100"});
        volume("volume below 0", "-1", {"SetVolume 0"});
        const auto open = [&memo](const char* name, const QString& uri,
                                  const QStringList& commands) {
            QTest::newRow(name) << QStringList{PlayerInterface + ".OpenUri", "string:" + uri}
                                << memo << "1.00" << commands;
        };
        open("open a file", "file:///d/memo%202.wav", {"Open /d/memo 2.wav"});
        open("open an address", "https://host.example/d/memo.mp3",
             {"Open https://host.example/d/memo.mp3"});
        open("open another scheme", "ftp://host.example/memo.wav", {});
        open("open no address", "not a uri", {});
        QTest::newRow("position of another track")
            << QStringList{PlayerInterface + ".SetPosition",
                           "objpath:/org/corvane/Auralis2000/track/t0", "int64:20000000"}
            << memo << "1.00" << QStringList{};
        QTest::newRow("stop, nothing loaded")
            << QStringList{PlayerInterface + ".Stop"} << QString() << "1.00" << QStringList{};
        QTest::newRow("seek, nothing loaded")
            << QStringList{PlayerInterface + ".Seek", "int64:5000000"} << QString() << "1.00"
            << QStringList{};
    }
    void callsOnTheBus() {
        QFETCH(QStringList, call);
        QFETCH(QString, loaded);
        Program program;
        QVERIFY(Start(program));
        program.Load(loaded, MediaPlayerControl::Playing);
        const Run run =
            RunClient(QStringLiteral("dbus-send"),
                      QStringList{"--session", "--print-reply",
                                  "--dest=" + program.service.ServiceName(), ObjectPath} +
                          call);
        QVERIFY2(run.exitCode == 0, qPrintable(run.error));
        QTEST(program.rate, "rate");
        QTEST(program.player.commands, "commands");
    }

    // Stopped by a media control: at the beginning and not playing, which is "Stopped".
    void stopReadsStopped() {
        Program program;
        QVERIFY(Start(program));
        program.Load(QStringLiteral("/d/memo.wav"), MediaPlayerControl::Playing);
        QCOMPARE(Playerctl({QStringLiteral("stop")}).exitCode, 0);
        program.player.playState = MediaPlayerControl::Paused;
        Q_EMIT program.player.PlayStateChanged(MediaPlayerControl::Paused);
        QCOMPARE(Playerctl({QStringLiteral("status")}).output, QStringLiteral("Stopped"));
        // The volume reads as written.
        program.player.volume = 25;
        QCOMPARE(Playerctl({QStringLiteral("volume")}).output, QStringLiteral("0.250000"));
    }

    // Changes made inside the program (keys, menus, the pedal, the player's buttons) reach the
    // bus as PropertiesChanged with what changed.
    void changesInsideTheProgramAreTold_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("playing") << "playing" << QStringList{"PlaybackStatus"};
        QTest::newRow("rate") << "rate" << QStringList{"Rate"};
        QTest::newRow("another file") << "another file" << QStringList{"Metadata"};
        QTest::newRow("length known") << "length known" << QStringList{"Metadata"};
        QTest::newRow("unloaded") << "unloaded"
                                  << QStringList{"CanPause", "CanPlay", "CanSeek", "Metadata",
                                                 "PlaybackStatus"};
    }
    void changesInsideTheProgramAreTold() {
        QFETCH(QString, change);
        // Loaded before the service starts, as a file named on the command line is.
        Program program;
        program.Load(QStringLiteral("/d/memo.wav"), MediaPlayerControl::Paused);
        QVERIFY(Start(program));
        BusWatch watch;
        QVERIFY(watch.Listen(Bus(QStringLiteral("client")), program.service.ServiceName()));
        FakeMediaPlayer& player = program.player;
        if (change == QLatin1String("playing")) {
            player.playState = MediaPlayerControl::Playing;
            Q_EMIT player.PlayStateChanged(player.playState);
        } else if (change == QLatin1String("rate")) {
            program.rate = QStringLiteral("1.10");
            program.service.RateChanged();
        } else if (change == QLatin1String("another file")) {
            player.fileName = QStringLiteral("/d/other.wav");
            Q_EMIT player.OpenStateChanged(2, 1);
        } else if (change == QLatin1String("length known")) {
            player.duration = 100;
            Q_EMIT player.DurationChanged(90, 100);
        } else {
            program.Load(QString(), MediaPlayerControl::Stopped);
        }
        QTRY_COMPARE_WITH_TIMEOUT(watch.changes.size(), 1, WaitMs);
        QStringList told = watch.changes.first().keys();
        told.sort();
        QTEST(told, "told");
    }

    void jumpsAreTold() {
        Program program;
        QVERIFY(Start(program));
        program.Load(QStringLiteral("/d/memo.wav"), MediaPlayerControl::Paused);
        BusWatch watch;
        QVERIFY(watch.Listen(Bus(QStringLiteral("client")), program.service.ServiceName()));
        Q_EMIT program.player.PositionChanged(12, 30.5);
        QTRY_COMPARE_WITH_TIMEOUT(watch.seeks, QList<qlonglong>{30500000}, WaitMs);
    }

    // What a desktop's media applet does: it follows the status as the typist works.
    void followSeesAChangeInsideTheProgram() {
        Program program;
        QVERIFY(Start(program));
        program.Load(QStringLiteral("/d/memo.wav"), MediaPlayerControl::Paused);
        QProcess follow;
        QString output;
        connect(&follow, &QProcess::readyReadStandardOutput, this,
                [&] { output += QString::fromUtf8(follow.readAllStandardOutput()); });
        follow.start(QStringLiteral("playerctl"), {"--player=Auralis2000", "--follow", "status"});
        QTRY_VERIFY_WITH_TIMEOUT(output.contains(QStringLiteral("Paused")), WaitMs);
        QVERIFY(program.actions.Run(ActionTable::PlayPause));
        program.player.playState = MediaPlayerControl::Playing;
        Q_EMIT program.player.PlayStateChanged(MediaPlayerControl::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(output.contains(QStringLiteral("Playing")), WaitMs);
        QSignalSpy finished(&follow, &QProcess::finished);
        follow.kill();
        QVERIFY(finished.wait(WaitMs));
    }

    // A second copy on the same bus takes a name of its own; clients see both.
    void secondCopyTakesAnInstanceName() {
        Program first;
        Program second;
        QVERIFY(Start(first));
        QVERIFY(second.service.Start(Bus(QStringLiteral("second copy"))));
        QCOMPARE(first.service.ServiceName(), MprisService::BaseName);
        const QString instance = QStringLiteral("Auralis2000.instance%1").arg(getpid());
        QCOMPARE(second.service.ServiceName(), "org.mpris.MediaPlayer2." + instance);
        const Run run = RunClient(QStringLiteral("playerctl"), {"--list-all"});
        QCOMPARE(run.output.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("Auralis2000"), instance}));
    }

    void rootInterface() {
        Program program;
        QVERIFY(Start(program));
        const QStringList call{"--session", "--print-reply",
                               "--dest=" + program.service.ServiceName(), ObjectPath};
        const Run all = RunClient(QStringLiteral("dbus-send"),
                                  call + QStringList{"org.freedesktop.DBus.Properties.GetAll",
                                                     "string:org.mpris.MediaPlayer2"});
        for (const char* text : {"\"Auralis 2000\"", "\"Auralis2000\"", "\"https\"",
                                 "\"audio/x-vox\"", "\"audio/x-ms-wma\""})
            QVERIFY2(all.output.contains(QLatin1String(text)), qPrintable(all.output + all.error));
        QCOMPARE(RunClient(QStringLiteral("dbus-send"),
                           call + QStringList{"org.mpris.MediaPlayer2.Raise"})
                     .exitCode,
                 0);
        QCOMPARE(program.raised, 1);
    }
};

QTEST_MAIN(TestMpris)
#include "test_Mpris.moc"
