#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// What the command-line tools beside the program (auralis-vox2wav, auralis-peaks) share: their
// exit status and how they read arguments and report errors.
namespace ToolCommandLine {

inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// The arguments, the program's name first, by their bytes (FileNames), so that a name that is
// not UTF-8 still names its file.
QStringList Arguments(int argc, char* argv[]);

// "<program>: <message>" on standard error.
void PrintError(const QString& message);

// Reads the arguments into parser, which has the help and version options among its own: shows
// the help or the version and exits when one is asked for; prints the parser's complaint and
// returns false for arguments it refuses (exit with ExitUsage then).
bool Parse(QCommandLineParser& parser, int argc, char* argv[]);

} // namespace ToolCommandLine
