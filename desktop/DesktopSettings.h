#pragma once

#include "SettingsSchema.h"

// The settings this capability keeps, as rows of the settings schema; Rows joins the program's
// list of every setting.
namespace DesktopSettings {

// The typist was once asked about GNOME shortcuts or told where the keys work.
inline constexpr SettingsSchema::SwitchKey DesktopKeysOffered{u"Desktop Keys Offered", false};

inline constexpr const SettingsSchema::Row* Rows[] = {
    &DesktopKeysOffered,
};

} // namespace DesktopSettings
