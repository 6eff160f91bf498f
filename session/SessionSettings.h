#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace SessionSettings {

// Transcription: the backstep on every pause and the timestamp offset in seconds; the timestamp
// pattern; resume and remembering the rate; the rate list's text last chosen (none at first).
inline constexpr SettingsSchema::DecimalKey Backstep{u"Backstep", 0, 0, 10, SettingsSchema::DecimalKey::Tenths};
inline constexpr SettingsSchema::ListedKey TimestampFormat{u"Timestamp Format", u"[hh:mm:ss]", u"[hh:mm:ss]"};
inline constexpr SettingsSchema::DecimalKey TimestampOffset{u"Timestamp Offset", 0, 0, 999 * 3600,
                                            SettingsSchema::DecimalKey::Tenths};
inline constexpr SettingsSchema::SwitchKey Resume{u"Resume", true};
inline constexpr SettingsSchema::SwitchKey RememberRate{u"Remember Rate", true};
inline constexpr SettingsSchema::ListedKey LastRate{u"Last Rate", u"", u""};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &Backstep,
    &TimestampFormat,
    &TimestampOffset,
    &Resume,
    &RememberRate,
    &LastRate,
};

} // namespace SessionSettings
