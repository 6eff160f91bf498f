#pragma once

#include "PedalButtons.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <functional>
#include <optional>

// Turns the bytes of an evdev stream (struct input_event records, as a device node, a FIFO or a
// file delivers them) into pedal presses and releases. Pure: no file descriptors, no Qt events.
//
// A button is identified by the MSC_SCAN report just before its key report when the map knows
// that scan code, otherwise by its key code. The reports of one frame take effect at its
// SYN_REPORT, in order; a frame that never ends takes no effect. Auto-repeat (value 2) is
// ignored. After SYN_DROPPED everything up to the next SYN_REPORT is dropped and the caller is
// asked to read the device's key state (Resync). Records that cannot be input events (an unknown
// type, a key value other than 0, 1 or 2, a key code beyond KEY_MAX, an unknown SYN code, more
// than MaxFrameChanges key reports in one frame) make the stream garbage: nothing more is decoded.
class EvdevDecoder {
public:
    struct Change {
        Pedal pedal;
        bool pressed;
    };
    struct Output {
        // Every change of a held pedal, in the order the stream made them.
        QList<Change> changes;
        // Events were dropped: the pedals' state should be read from the device (Resync).
        bool resyncWanted = false;
        // A key the map does not know was pressed or released; it has been ignored.
        std::optional<quint16> unknownKey;
        // The bytes are not an evdev stream; nothing after them was decoded.
        bool garbage = false;
    };

    static constexpr qsizetype MaxFrameChanges = 48;

    explicit EvdevDecoder(ButtonMap map);

    // Decodes the whole records in the bytes fed so far; a record cut short waits for the rest.
    Output Feed(const char* data, qsizetype size);
    // Sets each pedal to the state of its keys (isDown answers for a key code) after a drop.
    QList<Change> Resync(const std::function<bool(quint16 keyCode)>& isDown);
    // Releases every held pedal: the stream has ended.
    QList<Change> ReleaseAll();

    QList<Pedal> Pressed() const;
    // Bytes of a record cut short are waiting.
    bool HasPartialRecord() const;

private:
    void Decode(quint16 type, quint16 code, qint32 value, Output& output);
    void Set(Pedal pedal, bool pressed, QList<Change>& changes);

    ButtonMap map_;
    QByteArray pending_;
    bool garbage_ = false;
    bool dropping_ = false;
    std::optional<quint32> scanCode_;
    QList<Change> frame_;
    std::array<bool, PedalCount> held_{};
    // Key codes each pedal has sent, so that a remapped key is found again on a resync.
    std::array<QList<quint16>, PedalCount> keyCodes_;
};
