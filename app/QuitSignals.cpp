/*
 * Carries a signal from its handler to the event loop through a pipe. Caught writes the number as
 * one byte, the socket notifier wakes Read, and Read emits Received: SIGTERM arrives as 15. The
 * pipe's ends are file-wide because a signal handler has no object to reach.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> QuitSignalNumbers{SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read on the GUI thread; -1 while no object catches the signals.
volatile std::sig_atomic_t writeEnd = -1;
int readEnd = -1;

void Caught(int signal) {
    // The handler can interrupt code that is about to look at errno, and write may change it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a report: this one may be lost.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void SetHandlers(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : QuitSignalNumbers)
        sigaction(number, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    int ends[2];
    if (writeEnd >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Read);
    // Installed last, when the pipe and its reader are ready for a signal.
    SetHandlers(&Caught);
}

QuitSignals::~QuitSignals() {
    if (notifier_ == nullptr)
        return;
    SetHandlers(SIG_DFL);
    // The notifier goes before the descriptor it watches is closed.
    delete notifier_;
    close(readEnd);
    close(writeEnd);
    readEnd = -1;
    writeEnd = -1;
}

void QuitSignals::Read() {
    unsigned char byte = 0;
    if (read(readEnd, &byte, 1) != 1)
        return;
    notifier_->setEnabled(false);
    SetHandlers(SIG_DFL);
    Q_EMIT Received(byte);
}
