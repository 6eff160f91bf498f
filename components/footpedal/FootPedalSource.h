#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The pedals of a transcription foot pedal, by where they sit under the foot.
enum class Pedal { Left = 0, Middle = 1, Right = 2 };
inline constexpr int PedalCount = 3;

// One pedal device, as the Foot Pedal dialog lists it.
struct PedalDevice {
    // The model's name, or the path of the device named in the settings.
    QString name;
    // "vvvv:pppp" of the USB device; empty for a path named in the settings.
    QString usbId;
    // Why it is not being read (it cannot be opened, its stream has ended); empty while it is.
    QString problem;
    QList<Pedal> pressed;
};

// Where pedal presses come from, as the program sees it: the pedals it reads and their presses
// and releases. The real source (FootPedal, over evdev) and the tests' fake implement it. Lives on
// the GUI thread; every signal is sent from the event loop.
class FootPedalSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The devices found, in the order they were found.
    virtual QList<PedalDevice> Devices() const = 0;
    // The input devices present that a pedal of a model not known here may be, by their stable
    // paths (/dev/input/by-id/...-event-...), for the typist to choose one; read when asked.
    virtual QStringList InputDevices() const = 0;

Q_SIGNALS:
    // A pedal went down or up. With several devices a pedal counts as pressed while any of them
    // holds it, so presses and releases of one pedal always alternate. A pedal held on a device
    // that goes away (unplugged, stream ended or broken) is released.
    void PedalPressed(Pedal pedal);
    void PedalReleased(Pedal pedal);
    // Devices() has changed: a device came, went, failed, or what it holds changed.
    void PedalsChanged();
    // Something the typist should be told once, in a sentence: a device that cannot be opened
    // (and what to do about it), a stream that is not pedal input, a device that went away.
    void Problem(const QString& text);
};
