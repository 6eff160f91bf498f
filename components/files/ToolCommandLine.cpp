#include "ToolCommandLine.h"

#include "FileNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace ToolCommandLine {

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileNames::Decode(argv[i]);
    return arguments;
}

void PrintError(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(message));
}

bool Parse(QCommandLineParser& parser, int argc, char* argv[]) {
    if (!parser.parse(Arguments(argc, argv))) {
        PrintError(parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return true;
}

} // namespace ToolCommandLine
