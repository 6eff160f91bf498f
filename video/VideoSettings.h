#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace VideoSettings {

// The video window: shown when a file with a picture is loaded; where and how big it was last
// (Qt's saved geometry in base64; garbage leaves the default place); kept over other windows.
inline constexpr SettingsSchema::SwitchKey ShowVideo{u"Show Video", true};
inline constexpr SettingsSchema::TextKey VideoWindow{u"Video Window", u""};
inline constexpr SettingsSchema::SwitchKey VideoOnTop{u"Video Always on Top", false};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &ShowVideo,
    &VideoWindow,
    &VideoOnTop,
};

} // namespace VideoSettings
