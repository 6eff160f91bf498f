#pragma once

#include "FootPedalSource.h"

// A pedal source the test presses: the devices it lists are the test's, and Press/Release send
// the signals a real pedal would.
class FakeFootPedal : public FootPedalSource {
public:
    QList<PedalDevice> devices;
    QStringList inputDevices;

    QList<PedalDevice> Devices() const override { return devices; }
    QStringList InputDevices() const override { return inputDevices; }
    void Press(Pedal pedal) { Q_EMIT PedalPressed(pedal); }
    void Release(Pedal pedal) { Q_EMIT PedalReleased(pedal); }
};
