#pragma once

#include "DurationRun.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The lengths of dictation files as the peaks tool's length mode (auralis-peaks --duration)
// reads them from their headers, in a process of its own: no decoder runs in the player, so a
// damaged file can never take it down, and FFmpeg's libraries never load into it. Runs block the
// calling thread (any thread, no event loop needed); Stop, from any other thread, ends the run
// under way at once and refuses every later one.
class LengthTool {
public:
    // How long one run may take before it is stopped; its files count as of unknown length.
    static constexpr int TimeoutMs = 10000;
    // Files a run at most.
    static constexpr int BatchFiles = 64;

    // program: auralis-peaks, or a program that answers its --duration the same way.
    explicit LengthTool(QString program = DefaultProgram());

    // auralis-peaks beside the running program (found without an application object, as --list
    // runs).
    static QString DefaultProgram();

    // The lengths of the files in seconds as one run reads them, in order, nothing for a file it
    // cannot read. Nothing at all when the run fails as a whole (see Peaks::DurationRun::Run; it
    // may take TimeoutMs). A run that is stopped or too slow is killed with every process it
    // started.
    std::optional<QList<std::optional<double>>> Run(const QStringList& paths);
    // The same for any number of files: a run for each BatchFiles of them, and for a run that
    // fails, a run for each of its files alone, so that a file that crashes or stalls the tool
    // costs no other file its length. Files not read when Stop comes are of unknown length.
    QList<std::optional<double>> Lengths(const QStringList& paths);

    void Stop() { run_.Stop(); }

private:
    Peaks::DurationRun run_;
};
