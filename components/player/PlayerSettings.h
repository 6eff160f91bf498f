#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace PlayerSettings {

// The player: volume in percent; "auto", "null" or an output that plays to a sound device.
inline constexpr SettingsSchema::IntegerKey Volume{u"Volume", 100, 0, 100};
inline constexpr SettingsSchema::CheckedKey AudioOutput{u"Audio Output", u"auto", u"auto"};

// The picture decoded by the graphics card where libmpv finds that safe (off: by the processor).
inline constexpr SettingsSchema::SwitchKey VideoHardwareDecoding{u"Video Hardware Decoding", false};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &Volume,
    &AudioOutput,
    &VideoHardwareDecoding,
};

} // namespace PlayerSettings
