#include "ActionTable.h"
#include "FileNames.h"
#include "InstanceServer.h"
#include "MediaPlayer.h"
#include "NameRules.h"
#include "RemoteCommand.h"
#include "frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int ExitNotRunning = 1;
constexpr int ExitUsage = 2;

void PrintHelp() {
    std::fputs("Usage: Auralis2000 [--] [FILE | URL]\n"
               "       Auralis2000 --command COMMAND\n"
               "Plays a dictation file or web address; VOX files are converted to WAVE first.\n"
               "When Auralis 2000 runs already, the file goes to it.\n\n"
               "--command sends one action to the running Auralis 2000 (bind it to a key of\n"
               "your desktop); COMMAND is one of:\n",
               stdout);
    for (const QString& id : ActionTable::Ids())
        std::printf("  %s\n", qPrintable(id));
}

// --command NAME: hands the action to the running program.
int SendCommand(int argc, char* argv[], const QString& id) {
    if (!ActionTable::Ids().contains(id)) {
        std::fprintf(stderr, "Auralis2000: unknown command \"%s\" (see --help)\n",
                     qPrintable(id));
        return ExitUsage;
    }
    const QCoreApplication application(argc, argv);
    if (!RemoteCommand::Send({InstanceChannel::Kind::Command, id})) {
        std::fputs("Auralis2000: Auralis 2000 is not running.\n", stderr);
        return ExitNotRunning;
    }
    return 0;
}

// Options of our own come first; "--" ends option handling. Returns the exit code when the
// arguments asked for no window.
std::optional<int> HandleOptions(int argc, char* argv[], const QStringList& arguments) {
    if (arguments.size() == 2 && arguments.front() == QStringLiteral("--command"))
        return SendCommand(argc, argv, arguments.back());
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments.front() == QStringLiteral("--help")) {
        PrintHelp();
        return 0;
    }
    if (arguments.front() == QStringLiteral("--version")) {
        std::fputs("Auralis2000 " AURALIS_VERSION "\n", stdout);
        return 0;
    }
    if (arguments.front() == QStringLiteral("--command")) {
        std::fputs("Auralis2000: --command needs a command (see --help)\n", stderr);
        return ExitUsage;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FileNames::Decode(argv[i]);
    // Before the application object, so that --help and --version need no display.
    if (const std::optional<int> exitCode = HandleOptions(argc, argv, arguments))
        return *exitCode;
    if (!arguments.isEmpty() && arguments.front() == QStringLiteral("--"))
        arguments.removeFirst();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Auralis2000"));
    QApplication::setOrganizationName(QStringLiteral("Corvane Software"));
    QApplication::setApplicationVersion(QStringLiteral(AURALIS_VERSION));
    // Pictures at the sizes an X11 window manager is given, so that no SVG library is loaded
    // before the window shows.
    QIcon windowIcon;
    for (int size : {16, 32, 64, 128})
        windowIcon.addFile(QStringLiteral(":/auralis/Auralis2000-%1.png").arg(size), {size, size});
    QApplication::setWindowIcon(windowIcon);

    // One program at a time: a later start hands its name to the running one, which comes to the
    // front, and ends (the keys and the pedal are never taken twice).
    const QString commandLine = NameRules::CommandLineText(arguments);
    InstanceServer instance;
    if (!instance.Listen() && RemoteCommand::Send({InstanceChannel::Kind::Open, commandLine}))
        return 0;

    frmMain window(new MediaPlayer, commandLine);
    QObject::connect(&instance, &InstanceServer::Received, &window,
                     [&window](const InstanceChannel::Message& message) {
                         if (message.kind == InstanceChannel::Kind::Open)
                             window.OpenHandedOver(message.argument);
                         else
                             window.RunAction(message.argument);
                     });
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    QTimer::singleShot(0, &window, &frmMain::StartMediaControls);
    return QApplication::exec();
}
