#pragma once

#include "FootPedalSource.h"

#include <memory>

// The real pedal source over evdev: every known foot pedal (PedalButtons::KnownPedals) found
// through udev, plugged in before or after Start, and the evdev stream at the path named in the
// settings ("Foot Pedal Device"), read with the mapping by button order.
//
// Lives on the GUI thread. Nothing blocks: devices are opened non-blocking and read as the event
// loop reports them readable. Each pedal device is taken for this program alone while it is read.
// A device that cannot be opened stays listed with the reason and is reported once through
// Problem; a stream that ends or breaks releases what it held, stays listed with the reason, and
// is reported once. A pedal unplugged and plugged in again is read again.
class FootPedal : public FootPedalSource {
    Q_OBJECT

public:
    explicit FootPedal(QObject* parent = nullptr);
    ~FootPedal() override;

    // Looks for pedals, starts watching for pedals plugged in or out, and reads devicePath too
    // when it is not empty. Call once, from the event loop after the window is shown: the first
    // look costs a few milliseconds. Problems are sent from within this call.
    void Start(const QString& devicePath);
    // Reads devicePath (empty: none) in place of the path given before; nothing when it is the
    // same. Pedals held on the old path are released.
    void SetDevicePath(const QString& devicePath);

    QList<PedalDevice> Devices() const override;
    QStringList InputDevices() const override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};
