#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace PedalSettings {

// The foot pedal: each pedal's action (one of the pedal's actions), milliseconds between
// repeats of a held jump, seconds back when a play-while-held pedal is released, and an evdev
// stream to read besides the known pedals.
inline constexpr SettingsSchema::ListedKey FootPedalLeft{u"Foot Pedal Left", u"rewind", u"rewind"};
inline constexpr SettingsSchema::ListedKey FootPedalMiddle{u"Foot Pedal Middle", u"play-while-held",
                                           u"play-while-held"};
inline constexpr SettingsSchema::ListedKey FootPedalRight{u"Foot Pedal Right", u"fast-forward", u"fast-forward"};
inline constexpr SettingsSchema::IntegerKey FootPedalRepeat{u"Foot Pedal Repeat", 500, 100, 5000};
inline constexpr SettingsSchema::DecimalKey FootPedalBackstep{u"Foot Pedal Backstep", 0, 0, 10,
                                              SettingsSchema::DecimalKey::AsWritten};
inline constexpr SettingsSchema::PathKey FootPedalDevice{u"Foot Pedal Device"};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &FootPedalLeft,
    &FootPedalMiddle,
    &FootPedalRight,
    &FootPedalRepeat,
    &FootPedalBackstep,
    &FootPedalDevice,
};

} // namespace PedalSettings
