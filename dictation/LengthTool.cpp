/*
 * Runs the peaks program over lists of files and turns each line it prints into a length. Lengths
 * works in batches and, when a batch fails as a whole, runs its files one by one, so that one bad
 * file costs only its own length.
 */
#include "LengthTool.h"

#include <QFile>
#include <QFileInfo>

LengthTool::LengthTool(QString program) : run_(std::move(program), Peaks::DurationRun::OwnGroup) {
}

QString LengthTool::DefaultProgram() {
    // The link names the running program, so the tool is looked for beside it whatever the working
    // directory.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
           QStringLiteral("/auralis-peaks");
}

std::optional<QList<std::optional<double>>> LengthTool::Run(const QStringList& paths) {
    const std::optional<QList<QByteArray>> lines = run_.Run(paths, TimeoutMs);
    if (!lines)
        return std::nullopt;
    QList<std::optional<double>> lengths;
    for (const QByteArray& line : *lines) {
        bool number = false;
        const double seconds = line.toDouble(&number);
        // A line that is no number, or a negative one, still adds an empty entry, which keeps
        // later lengths in step with their paths.
        lengths.append(number && seconds >= 0 ? std::optional(seconds) : std::nullopt);
    }
    return lengths;
}

QList<std::optional<double>> LengthTool::Lengths(const QStringList& paths) {
    QList<std::optional<double>> lengths;
    for (qsizetype first = 0; first < paths.size(); first += BatchFiles) {
        const QStringList batch = paths.mid(first, BatchFiles);
        if (const auto read = Run(batch)) {
            lengths += *read;
            continue;
        }
        for (const QString& path : batch) {
            // A batch of one has just failed alone and is not run again.
            const auto alone = batch.size() > 1 ? Run({path}) : std::nullopt;
            lengths.append(alone ? alone->front() : std::nullopt);
        }
    }
    return lengths;
}
