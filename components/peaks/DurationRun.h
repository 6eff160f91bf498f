#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

namespace Peaks {

// Runs of a peaks tool's length mode, PROGRAM --duration -- FILE..., as a child process. File
// names reach it as their bytes (FileNames), so that a name that is not UTF-8 still names its
// file. Runs block the calling thread (any thread; no event loop or application object needed),
// one at a time; Stop, from any other thread, ends the run under way at once and refuses every
// later one.
class DurationRun {
public:
    enum Option {
        // The child leads a process group of its own, so that a run that is stopped or too slow
        // ends whatever it started too. Otherwise it stays in the caller's group, and goes with
        // it.
        OwnGroup = 1,
        // The child's messages go to this process's standard error; otherwise nowhere.
        ForwardMessages = 2,
    };

    // options: Option values, or'ed.
    DurationRun(QString program, int options);
    ~DurationRun();
    DurationRun(const DurationRun&) = delete;
    DurationRun& operator=(const DurationRun&) = delete;

    // The tool's lines, one for each file in order: its length, or empty when it cannot be read.
    // Nothing when the run fails as a whole: the program cannot be started, ends abnormally (a
    // signal, an exit status over 1), answers in another form, runs longer than timeoutMs (-1:
    // no limit), or is stopped; the child is then killed (with its group when it leads one).
    std::optional<QList<QByteArray>> Run(const QStringList& fileNames, int timeoutMs = -1);
    // Any thread.
    void Stop();

private:
    const QString program_;
    const int options_;
    std::atomic<bool> stopped_{false};
    // Stop writes to the one end; a run's wait wakes on the other.
    int wake_[2] = {-1, -1};
};

} // namespace Peaks
