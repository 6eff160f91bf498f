#pragma once

#include "AlignSource.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

// The real sentence finder: runs auralis-align as a child process that leads a process group of
// its own, so that a damaged file or a fault of the recogniser fails only that request, and the
// player never loads the recogniser. A request that is dropped (a new one, Stop, this object
// going) or that runs past the time limit is killed at once with everything it started.
// Loading the recogniser takes a good part of a second, so once a request has been answered, a
// spare auralis-align is started that loads it and waits for the next request (it holds its
// model's memory meanwhile); a request with no spare ready starts one of its own. Lives on the GUI
// thread and never blocks it, except that the destructor waits for the killed children to end (at
// once) so that none outlives the program.
class AlignProcess : public AlignSource {
    Q_OBJECT

public:
    // Long enough for a window of several minutes on a slow machine.
    static constexpr int DefaultTimeoutMs = 120000;

    // program: auralis-align, or a program that answers the same way (AlignProtocol.h).
    explicit AlignProcess(QString program = DefaultProgram(), int timeoutMs = DefaultTimeoutMs,
                          QObject* parent = nullptr);
    ~AlignProcess() override;

    // auralis-align beside the running program.
    static QString DefaultProgram();

    void Find(const QString& fileName, double windowStart, double windowEnd, double near,
              const QString& sentence) override;
    void Stop() override;

private:
    // auralis-align started, waiting for its request.
    QProcess* Start();
    void StartSpare();
    void Finish(int exitCode, QProcess::ExitStatus status);
    void TimeOut();
    // Sends Refused from the event loop, unless the request has been dropped by then.
    void RefuseLater(const QString& reason);

    const QString program_;
    QPointer<QProcess> process_;
    QPointer<QProcess> spare_;
    QTimer deadline_;
    // Counts requests; answers queued for an older one are dropped.
    quint64 generation_ = 0;
};
