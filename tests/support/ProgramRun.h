#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A command-line program of ours run to its end in a folder, for the tests of those programs.
struct ProgramRun {
    // -1 when the program did not end normally within the time.
    int exitCode = -1;
    QByteArray standardOutput;
    QString standardError;

    static ProgramRun In(const QString& folder, const QString& program,
                         const QStringList& arguments, int timeoutMs) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
};
