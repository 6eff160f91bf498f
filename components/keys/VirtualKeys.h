#pragma once

#include <QtGlobal>

// The Windows virtual-key codes by which the program knows its transport keys: the hook reports
// them, the typist's key table keeps them as the slots' defaults and the hotkey dispatch maps
// them onto actions.
namespace VirtualKeys {

inline constexpr qint32 VK_PAUSE = 19;
// F1 to F24 are consecutive.
inline constexpr qint32 VK_F1 = 112;
inline constexpr qint32 VK_F7 = VK_F1 + 6;
inline constexpr qint32 VK_F9 = VK_F1 + 8;
inline constexpr qint32 VK_F10 = VK_F1 + 9;
inline constexpr qint32 VK_F11 = VK_F1 + 10;
inline constexpr qint32 VK_F12 = VK_F1 + 11;
inline constexpr qint32 VK_F24 = VK_F1 + 23;

} // namespace VirtualKeys
