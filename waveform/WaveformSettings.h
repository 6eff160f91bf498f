#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace WaveformSettings {

// The waveform under the player is shown.
inline constexpr SettingsSchema::SwitchKey ShowWaveform{u"Show Waveform", true};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &ShowWaveform,
};

} // namespace WaveformSettings
