#pragma once

#include "EvdevDecoder.h"

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

// Reads one evdev stream (a pedal's event node, a FIFO or a file of recorded events) from an
// open, non-blocking file descriptor, as the event loop reports it readable, and reports its
// pedals' presses and releases. One read per wake-up, so a long file never stalls the event loop.
// Lives on the GUI thread.
//
// The stream ends at the end of its data, when the device goes away, when reading fails or when
// the data turn out not to be input events: every held pedal is then released (Changed), the
// descriptor is closed and Ended says why. A button the map does not know is ignored, and said
// once through Problem.
class EvdevStream : public QObject {
    Q_OBJECT

public:
    // Takes over fd (closed with the object or at the end). name is how messages call the
    // stream: the pedal's model and USB id, or a path. Reading starts from the event loop.
    EvdevStream(int fd, const ButtonMap& map, const QString& name, QObject* parent = nullptr);
    ~EvdevStream() override;

    QList<Pedal> Pressed() const;
    bool HasEnded() const;

Q_SIGNALS:
    void Changed(Pedal pedal, bool pressed);
    void Problem(const QString& text);
    // Sent once, after the releases; a receiver may delete the stream.
    void Ended(const QString& why);

private:
    void Read();
    void Resync();
    void Report(const QList<EvdevDecoder::Change>& changes);
    void End(const QString& why);

    int fd_;
    QString name_;
    EvdevDecoder decoder_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool unknownKeyReported_ = false;
};
