#include "EvdevDecoder.h"

#include <cstring>
#include <linux/input.h>
#include <utility>

namespace {

constexpr qsizetype RecordSize = sizeof(input_event);
constexpr qint32 KeyUp = 0;
constexpr qint32 KeyDown = 1;
constexpr qint32 KeyRepeat = 2;

std::size_t Index(Pedal pedal) {
    return static_cast<std::size_t>(pedal);
}

} // namespace

EvdevDecoder::EvdevDecoder(ButtonMap map) : map_(std::move(map)) {
    for (const PedalButton& button : std::as_const(map_))
        keyCodes_[Index(button.pedal)] << button.keyCode;
}

EvdevDecoder::Output EvdevDecoder::Feed(const char* data, qsizetype size) {
    Output output;
    if (garbage_)
        return output;
    pending_.append(data, size);
    qsizetype at = 0;
    for (; at + RecordSize <= pending_.size() && !garbage_; at += RecordSize) {
        input_event record{};
        std::memcpy(&record, pending_.constData() + at, sizeof record);
        Decode(record.type, record.code, record.value, output);
    }
    pending_.remove(0, garbage_ ? pending_.size() : at);
    output.garbage = garbage_;
    return output;
}

void EvdevDecoder::Decode(quint16 type, quint16 code, qint32 value, Output& output) {
    const bool known = type == EV_SYN   ? code <= SYN_DROPPED
                       : type == EV_KEY ? code <= KEY_MAX && value >= KeyUp && value <= KeyRepeat
                                        : type <= EV_MAX;
    if (!known) {
        garbage_ = true;
        return;
    }
    if (type == EV_SYN && code == SYN_DROPPED) {
        dropping_ = true;
        frame_.clear();
        scanCode_.reset();
        return;
    }
    if (type == EV_SYN && code == SYN_REPORT) {
        if (dropping_) {
            dropping_ = false;
            output.resyncWanted = true;
        } else {
            for (const Change& change : std::as_const(frame_))
                Set(change.pedal, change.pressed, output.changes);
        }
        frame_.clear();
        scanCode_.reset();
        return;
    }
    if (type == EV_MSC && code == MSC_SCAN) {
        scanCode_ = static_cast<quint32>(value);
    } else if (type == EV_KEY) {
        const std::optional<quint32> scanCode = std::exchange(scanCode_, std::nullopt);
        if (value == KeyRepeat)
            return;
        const std::optional<Pedal> pedal = PedalButtons::Identify(map_, scanCode, code);
        if (!pedal) {
            output.unknownKey = code;
            return;
        }
        QList<quint16>& keyCodes = keyCodes_[Index(*pedal)];
        if (!keyCodes.contains(code))
            keyCodes << code;
        // A device reports a few keys a frame; a frame that never ends is not a device's.
        if (frame_.size() >= MaxFrameChanges) {
            garbage_ = true;
            frame_.clear();
            return;
        }
        frame_ << Change{*pedal, value == KeyDown};
    }
}

void EvdevDecoder::Set(Pedal pedal, bool pressed, QList<Change>& changes) {
    bool& held = held_[Index(pedal)];
    if (held == pressed)
        return;
    held = pressed;
    changes << Change{pedal, pressed};
}

QList<EvdevDecoder::Change>
EvdevDecoder::Resync(const std::function<bool(quint16 keyCode)>& isDown) {
    QList<Change> changes;
    for (int i = 0; i < PedalCount; ++i) {
        bool down = false;
        for (quint16 keyCode : std::as_const(keyCodes_[static_cast<std::size_t>(i)]))
            down = down || isDown(keyCode);
        Set(static_cast<Pedal>(i), down, changes);
    }
    return changes;
}

QList<EvdevDecoder::Change> EvdevDecoder::ReleaseAll() {
    return Resync([](quint16) { return false; });
}

QList<Pedal> EvdevDecoder::Pressed() const {
    QList<Pedal> pressed;
    for (int i = 0; i < PedalCount; ++i)
        if (held_[static_cast<std::size_t>(i)])
            pressed << static_cast<Pedal>(i);
    return pressed;
}

bool EvdevDecoder::HasPartialRecord() const {
    return !pending_.isEmpty();
}
