#pragma once

#include <QString>

// The transport keys, by their Windows virtual-key codes (the program's key identifiers).
namespace HotkeyDispatch {

inline constexpr qint32 VK_PAUSE = 19;
inline constexpr qint32 VK_F7 = 118;
inline constexpr qint32 VK_F9 = 120;
inline constexpr qint32 VK_F10 = 121;
inline constexpr qint32 VK_F11 = 122;
inline constexpr qint32 VK_F12 = 123;

// The id of the action (ActionTable) bound to the key; empty for a key outside the table.
QString ActionFor(qint32 virtualKey);

} // namespace HotkeyDispatch
