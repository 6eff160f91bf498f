/*
 * Knows the pedal models and turns a key report into a pedal. FindKnownPedal picks a model by its
 * USB ids, the model carries one of two button maps, and Identify looks a report up in such a map.
 * The tables are built on first use and live until the program ends, so references to them stay
 * valid.
 */
#include "PedalButtons.h"

#include <linux/input-event-codes.h>

namespace PedalButtons {
namespace {

// HID usage pages as the kernel reports them in MSC_SCAN: page << 16 | usage.
constexpr quint32 ButtonPage = 0x90000;
constexpr quint32 KeyboardPage = 0x70000;
constexpr quint32 ConsumerPage = 0xc0000;

// Keyboard-type pedals type keys: the makers' factory keys a, b, c, or the media keys
// previous, play/pause, next, left to right. A single-pedal model that types b plays.
const ButtonMap& KeyboardType() {
    // A scan code joins page and usage: KeyboardPage | 0x04 is 0x70004.
    static const ButtonMap map{
        {KeyboardPage | 0x04, KEY_A, Pedal::Left},
        {KeyboardPage | 0x05, KEY_B, Pedal::Middle},
        {KeyboardPage | 0x06, KEY_C, Pedal::Right},
        {ConsumerPage | 0xb6, KEY_PREVIOUSSONG, Pedal::Left},
        {ConsumerPage | 0xcd, KEY_PLAYPAUSE, Pedal::Middle},
        {ConsumerPage | 0xb5, KEY_NEXTSONG, Pedal::Right},
    };
    return map;
}

} // namespace

const ButtonMap& ByButtonOrder() {
    static const ButtonMap map{
        {ButtonPage | 1, BTN_0, Pedal::Left},
        {ButtonPage | 2, BTN_1, Pedal::Middle},
        {ButtonPage | 3, BTN_2, Pedal::Right},
    };
    return map;
}

const QList<KnownPedal>& KnownPedals() {
    static const QList<KnownPedal> pedals{
        {0x05f3, 0x00ff, QStringLiteral("VEC Infinity IN-USB-1/2/3"), ByButtonOrder()},
        {0x05f3, 0x0268, QStringLiteral("X-keys Foot Pedal"), ByButtonOrder()},
        {0x0911, 0x1844, QStringLiteral("Philips ACC2310/ACC2320"), ByButtonOrder()},
        {0x0911, 0x091a, QStringLiteral("Philips ACC2330"), ByButtonOrder()},
        {0x07b4, 0x0218, QStringLiteral("Olympus RS-27/RS-28"), ByButtonOrder()},
        {0x0c45, 0x7403, QStringLiteral("PCsensor FootSwitch"), KeyboardType()},
        {0x0c45, 0x7404, QStringLiteral("PCsensor FootSwitch"), KeyboardType()},
        {0x413d, 0x2107, QStringLiteral("PCsensor FootSwitch"), KeyboardType()},
    };
    return pedals;
}

std::optional<KnownPedal> FindKnownPedal(quint16 vendorId, quint16 productId) {
    // No pair of ids occurs twice in the table, so the first match is the only one.
    for (const KnownPedal& pedal : KnownPedals())
        if (pedal.vendorId == vendorId && pedal.productId == productId)
            return pedal;
    return std::nullopt;
}

std::optional<Pedal> Identify(const ButtonMap& map, std::optional<quint32> scanCode,
                              quint16 keyCode) {
    // The whole map is searched by scan code before any key code is compared, so a remapped key
    // cannot win over the physical button. With ByButtonOrder, scan code 0x90001 arriving with
    // BTN_2 gives Left, not Right. Without a scan code, or with one the map lacks, the key code
    // decides.
    if (scanCode)
        for (const PedalButton& button : map)
            if (button.scanCode == scanCode)
                return button.pedal;
    for (const PedalButton& button : map)
        if (button.keyCode == keyCode)
            return button.pedal;
    return std::nullopt;
}

QString UsbId(quint16 vendorId, quint16 productId) {
    // Padding to four digits keeps leading zeros: 0x07b4 and 0x0218 give "07b4:0218".
    return QStringLiteral("%1:%2")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'));
}

} // namespace PedalButtons
