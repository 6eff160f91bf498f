#pragma once

#include <QtGlobal>

class MediaPlayerControl;

// The transport keys, by their Windows virtual-key codes (the program's key identifiers).
namespace HotkeyDispatch {

inline constexpr qint32 VK_PAUSE = 19;
inline constexpr qint32 VK_F7 = 118;
inline constexpr qint32 VK_F9 = 120;
inline constexpr qint32 VK_F10 = 121;
inline constexpr qint32 VK_F11 = 122;
inline constexpr qint32 VK_F12 = 123;

// Runs the transport routine bound to the key; a key outside the table runs nothing.
void RunHotkey(qint32 virtualKey, MediaPlayerControl& player, qint32 RewindSeconds,
               qint32 FastForwardSeconds);

} // namespace HotkeyDispatch
