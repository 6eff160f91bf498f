#include "FileNames.h"
#include "MediaPlayer.h"
#include "NameRules.h"
#include "frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>

namespace {

// Options of our own come only as the sole argument; "--" first ends option handling.
// Returns the exit code when the arguments asked for no window.
std::optional<int> HandleOptions(const QStringList& arguments) {
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments.front() == QStringLiteral("--help")) {
        std::fputs("Usage: Auralis2000 [--] [FILE | URL]\n"
                   "Plays a dictation file or web address; VOX files are converted to WAVE "
                   "first.\n",
                   stdout);
        return 0;
    }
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
    if (const std::optional<int> exitCode = HandleOptions(arguments))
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

    frmMain window(new MediaPlayer, NameRules::CommandLineText(arguments));
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}
