#pragma once

#include <QByteArray>
#include <QString>
#include <linux/input.h>

// Recorded evdev input, byte for byte as a pedal's event node delivers it (struct input_event),
// for replaying through a pipe, a FIFO or a file into the pedal reader.
namespace EvdevRecords {

inline QByteArray Record(quint16 type, quint16 code, qint32 value) {
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return QByteArray(reinterpret_cast<const char*>(&event), sizeof event);
}

inline QByteArray Sync() {
    return Record(EV_SYN, SYN_REPORT, 0);
}
inline QByteArray Dropped() {
    return Record(EV_SYN, SYN_DROPPED, 0);
}
inline QByteArray Scan(quint32 scanCode) {
    return Record(EV_MSC, MSC_SCAN, static_cast<qint32>(scanCode));
}
inline QByteArray Key(quint16 keyCode, qint32 value) {
    return Record(EV_KEY, keyCode, value);
}

// A VEC pedal's frame for one button (1 = left .. 3 = right): scan code, key, end of frame.
inline QByteArray VecButton(int button, bool down) {
    return Scan(0x90000u + static_cast<quint32>(button)) +
           Key(static_cast<quint16>(BTN_0 + button - 1), down ? 1 : 0) + Sync();
}

} // namespace EvdevRecords
