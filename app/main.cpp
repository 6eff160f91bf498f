#include "ActionTable.h"
#include "AuralisProgram.h"
#include "DictationPrint.h"
#include "FileNames.h"
#include "InstanceServer.h"
#include "MediaPlayer.h"
#include "NameRules.h"
#include "QuitSignals.h"
#include "RemoteCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

constexpr int ExitNotRunning = 1;
constexpr int ExitUsage = 2;
constexpr int ExitStateNotWritten = 1;
// How long a later start waits for a program that has just started to listen.
constexpr int HandOverPatienceMs = 5000;

void PrintHelp() {
    std::fputs("Usage: Auralis2000 [--] [FILE | URL]\n"
               "       Auralis2000 --command COMMAND\n"
               "       Auralis2000 --list\n"
               "Plays a dictation file or web address; VOX files are converted to WAVE first.\n"
               "When Auralis 2000 runs already, the file goes to it.\n\n"
               "--list prints the dictation list: path, length in seconds, percent done,\n"
               "status and priority, tab-separated, one dictation a line.\n\n"
               "--command sends one action to the running Auralis 2000 (bind it to a key of\n"
               "your desktop); COMMAND is one of:\n",
               stdout);
    std::fputs(qPrintable(ActionRows::CommandList(ActionRows::All())), stdout);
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
        std::fputs("Auralis2000: Auralis 2000 is not running, or does not answer.\n", stderr);
        return ExitNotRunning;
    }
    return 0;
}

// Options of our own come first; "--" ends option handling. Returns the exit code when the
// arguments asked for no window.
std::optional<int> HandleOptions(int argc, char* argv[], const QStringList& arguments) {
    if (!arguments.isEmpty() && arguments.front() == QStringLiteral("--command")) {
        if (arguments.size() == 2)
            return SendCommand(argc, argv, arguments.back());
        std::fputs(arguments.size() == 1
                       ? "Auralis2000: --command needs a command (see --help)\n"
                       : "Auralis2000: --command takes one command and nothing after it (see "
                         "--help)\n",
                   stderr);
        return ExitUsage;
    }
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments.front() == QStringLiteral("--help")) {
        PrintHelp();
        return 0;
    }
    if (arguments.front() == QStringLiteral("--list"))
        return DictationPrint::PrintList(stdout, stderr);
    if (arguments.front() == QStringLiteral("--version")) {
        std::fputs("Auralis2000 " AURALIS_VERSION "\n", stdout);
        return 0;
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
    const InstanceServer::Outcome outcome = instance.Listen();
    if (outcome == InstanceServer::Outcome::RunsElsewhere) {
        if (RemoteCommand::Send({InstanceChannel::Kind::Open, commandLine}, HandOverPatienceMs))
            return 0;
        const QString problem = QCoreApplication::translate(
            "main", "Auralis 2000 is running already but does not answer. End it, or wait "
                    "until it answers, and try again.");
        std::fprintf(stderr, "Auralis2000: %s\n", qPrintable(problem));
        QMessageBox::warning(nullptr, QStringLiteral("Auralis 2000"), problem);
        return ExitNotRunning;
    }

    // Ending is orderly whatever asks for it: the typist's state is written on the way out.
    auto quitSignals = std::make_unique<QuitSignals>();
    AuralisProgram program(new MediaPlayer, commandLine);
    QObject::connect(quitSignals.get(), &QuitSignals::Received, &program, &AuralisProgram::Quit);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &program,
                     &AuralisProgram::KeepState);
    // Once the event loop has ended, nothing handed over would be acted on.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &InstanceServer::Close);
    QObject::connect(&instance, &InstanceServer::Received, &program, &AuralisProgram::Receive);
    frmMain& window = program.Window();
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    if (outcome == InstanceServer::Outcome::Refused)
        window.ShowNotice(QCoreApplication::translate(
                              "main", "Later starts of Auralis 2000 cannot hand their files to "
                                      "this window: %1")
                              .arg(instance.Problem()));
    QTimer::singleShot(0, &program, &AuralisProgram::StartMediaControls);
    QTimer::singleShot(0, &program, &AuralisProgram::StartDictationList);
    const int exitCode = QApplication::exec();
    // From here on a signal ends the program at once, should the last write hang on a disk.
    quitSignals.reset();
    if (const QString problem = program.Finish(); !problem.isEmpty()) {
        std::fprintf(stderr, "Auralis2000: %s\n", qPrintable(problem));
        return exitCode == 0 ? ExitStateNotWritten : exitCode;
    }
    return exitCode;
}
