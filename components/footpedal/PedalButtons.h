#pragma once

#include "FootPedalSource.h"

#include <QList>
#include <QString>
#include <optional>

// Which button of a pedal model is which pedal. A button is known by the scan code its
// EV_MSC/MSC_SCAN report carries (the HID usage, which survives key code remaps in the hardware
// database) and by the key code of its EV_KEY report.
struct PedalButton {
    std::optional<quint32> scanCode;
    quint16 keyCode;
    Pedal pedal;
};
using ButtonMap = QList<PedalButton>;

// A pedal model this program finds by itself.
struct KnownPedal {
    quint16 vendorId;
    quint16 productId;
    QString name;
    ButtonMap buttons;
};

namespace PedalButtons {

// Buttons 1, 2 and 3 of the HID button page (BTN_0..BTN_2, scan codes 0x90001..0x90003) are
// left, middle and right: the VEC/Infinity pedals, and the mapping of a device named by path.
const ButtonMap& ByButtonOrder();

// Every model found by its USB vendor and product id; data/70-auralis2000-pedals.rules gives the
// typist access to the same list.
const QList<KnownPedal>& KnownPedals();
std::optional<KnownPedal> FindKnownPedal(quint16 vendorId, quint16 productId);

// The pedal of a key report: by the scan code reported just before it when the map knows that
// code, otherwise by the key code; nothing for a button the map does not know.
std::optional<Pedal> Identify(const ButtonMap& map, std::optional<quint32> scanCode,
                              quint16 keyCode);

// "05f3:00ff".
QString UsbId(quint16 vendorId, quint16 productId);

} // namespace PedalButtons
