#pragma once

#include <QCoreApplication>
#include <QString>

// Opening the files foot pedals are read from: read-only, non-blocking, closed on exec. Event
// devices are taken for this program alone (EVIOCGRAB), so that a pedal that types keys never
// types into the typist's document. Nothing here blocks.
class EvdevOpen {
    Q_DECLARE_TR_FUNCTIONS(EvdevOpen)

public:
    struct Opened {
        // -1 when nothing could be opened; problem then says why.
        int fd = -1;
        // Why it cannot be read, or (with a descriptor) what the typist should know.
        QString problem;
    };

    // The event node of a pedal found over udev; name is its model and USB id.
    static Opened OpenPedal(const QString& node, const QString& name);
    // A path named in the settings: an event device, a FIFO or a file of recorded events. Its kind
    // is checked before it is opened; anything else (a folder, a socket, a device that is not an
    // input device) is refused. A FIFO without a writer is opened at once and read once one
    // writes.
    static Opened OpenPath(const QString& path);

private:
    static Opened OpenEventDevice(const QString& path, const QString& name);
};
