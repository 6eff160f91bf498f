/*
 * Turns raw arguments into decoded texts, the program name staying at index 0, and prints errors
 * to stderr behind the application's name.
 */
#include "ToolCommandLine.h"

#include "FileNames.h"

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

} // namespace ToolCommandLine
