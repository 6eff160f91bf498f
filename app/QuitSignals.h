#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGTERM from a shutdown or `kill`, SIGHUP from a
// closed terminal or an ended session, SIGINT from Ctrl+C) into a report on the GUI thread, so
// that the program quits through its event loop and keeps the typist's state as File > Exit does.
// The handler only writes the signal's number into a pipe. Once one has been reported, the
// signals' default actions are back: a second one ends the program at once, should the orderly
// end hang. One object per process, made on the GUI thread; its end restores the defaults too.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Restores the signals' default actions. (Where no pipe could be made, or another object
    // has the signals, this one never took them.)
    ~QuitSignals() override;

Q_SIGNALS:
    // From the event loop, once, for the first of the signals that arrived.
    void Received(int signal);

private:
    void Read();

    QSocketNotifier* notifier_ = nullptr;
};
