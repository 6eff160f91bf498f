#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace SoundSettings {

// The sound of hard recordings: the clarity switches, the boost in percent, the channel heard,
// how many seconds "loop the last seconds" repeats, the shortest pause between phrases, and
// pauses skipped while playing.
inline constexpr SettingsSchema::SwitchKey SpeechBand{u"Speech Band", false};
inline constexpr SettingsSchema::SwitchKey NoiseReduction{u"Noise Reduction", false};
inline constexpr SettingsSchema::SwitchKey LevelVoices{u"Level Voices", false};
inline constexpr SettingsSchema::IntegerKey VolumeBoost{u"Volume Boost", 100, 100, 300};
inline constexpr SettingsSchema::ListedKey SoundChannel{u"Sound Channel", u"both", u"both"};
inline constexpr SettingsSchema::IntegerKey LoopSeconds{u"Loop Seconds", 5, 1, 60};
inline constexpr SettingsSchema::DecimalKey PhrasePause{u"Phrase Pause", 0.5, 0.2, 5, SettingsSchema::DecimalKey::Tenths};
inline constexpr SettingsSchema::SwitchKey SkipPauses{u"Skip Pauses", false};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &SpeechBand,
    &NoiseReduction,
    &LevelVoices,
    &VolumeBoost,
    &SoundChannel,
    &LoopSeconds,
    &PhrasePause,
    &SkipPauses,
};

} // namespace SoundSettings
