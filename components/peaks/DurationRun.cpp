/*
 * Starts the tool with posix_spawn, gathers its standard output through a pipe and hands the text
 * back split into lines. Run waits in a single poll on three descriptors: the output pipe, a pidfd
 * for the child's end, and the wake pipe that Stop writes to. The order matters: spawn, watch,
 * kill if unfinished, reap, and only then judge the exit status and the text. A stop is final,
 * since neither the flag nor the wake byte is ever cleared.
 */
#include "DurationRun.h"

#include "FileNames.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Peaks {
namespace {

// The child's number, once started, and the reading end of its standard output.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

// On success the caller owns the result: it must close output and wait for pid.
std::optional<Child> Spawn(const QString& program, const QStringList& fileNames, int options) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return std::nullopt;
    QList<QByteArray> arguments{FileNames::Encode(program), "--duration", "--"};
    for (const QString& name : fileNames)
        arguments.append(FileNames::Encode(name));
    // These pointers lead into the byte arrays of arguments, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if ((options & DurationRun::ForwardMessages) == 0)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if ((options & DurationRun::OwnGroup) != 0) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group numbered like the child itself, which is why Run can signal
        // the group as -pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    Child child;
    const int failed =
        posix_spawn(&child.pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its writing end, or read would never report the end of the output.
    close(output[1]);
    if (failed != 0) {
        close(output[0]);
        return std::nullopt;
    }
    child.output = output[0];
    return child;
}

} // namespace

DurationRun::DurationRun(QString program, int options)
    : program_(std::move(program)), options_(options) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

DurationRun::~DurationRun() {
    for (const int descriptor : wake_)
        if (descriptor >= 0)
            close(descriptor);
}

void DurationRun::Stop() {
    // Set before the byte is written, so that a run woken by it finds the flag already up.
    stopped_ = true;
    // A full pipe is as awake as it gets: nothing to check.
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
}

std::optional<QList<QByteArray>> DurationRun::Run(const QStringList& fileNames, int timeoutMs) {
    if (stopped_ || wake_[0] < 0)
        return std::nullopt;
    const std::optional<Child> child = Spawn(program_, fileNames, options_);
    if (!child)
        return std::nullopt;
    // Readable once the child has ended; without it (a kernel before 5.3) no run can be watched.
    const int ended = int(syscall(SYS_pidfd_open, child->pid, 0));
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray text;
    bool closed = false;
    bool exited = false;
    bool failed = ended < 0;
    // Both conditions are needed: output can still sit in the pipe after the child has ended, and
    // a child can close its output before ending.
    while (!failed && !(closed && exited) && !stopped_ && !deadline.hasExpired()) {
        // poll skips negative descriptors, so a source that is done no longer wakes the loop.
        pollfd waits[] = {{closed ? -1 : child->output, POLLIN, 0},
                          {exited ? -1 : ended, POLLIN, 0},
                          {wake_[0], POLLIN, 0}};
        const qint64 remaining = deadline.remainingTime();
        if (poll(waits, 3, remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT_MAX))) < 0) {
            failed = errno != EINTR;
            continue;
        }
        // Any event counts, not just POLLIN: a closed pipe may report only a hang-up, and the read
        // then returns 0.
        if (waits[0].revents != 0) {
            char buffer[4096];
            const ssize_t got = read(child->output, buffer, sizeof buffer);
            if (got > 0)
                text.append(buffer, got);
            closed = got == 0;
            failed = got < 0 && errno != EINTR;
        }
        exited = exited || waits[1].revents != 0;
    }
    close(child->output);
    if (ended >= 0)
        close(ended);
    const bool finished = closed && exited;
    // Not yet waited for, so its number (and its group's) cannot have gone to another process.
    if (!finished)
        kill((options_ & OwnGroup) != 0 ? -child->pid : child->pid, SIGKILL);
    int status = 0;
    // Reaps the child on every path, so that none stays behind as a zombie.
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    // Two files with the second unreadable give "12.5\n\n", which splits into "12.5", "" and "":
    // one more than the files, with the last one empty.
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() != fileNames.size() + 1 || !lines.back().isEmpty())
        return std::nullopt;
    lines.removeLast();
    return lines;
}

} // namespace Peaks
