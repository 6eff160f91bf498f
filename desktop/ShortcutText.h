#pragma once

#include <QKeyCombination>
#include <QString>

// A key combination as the desktops spell it. Both name the key by its XKB keysym name, as the
// key table gives it ("F10", "space", "a", "KP_5"); the keypad modifier picks the keypad's key.
// An empty combination, or a key outside the key table, gives an empty text: no key. Pure.
namespace ShortcutText {

// The trigger text of the freedesktop shortcuts format, for the GlobalShortcuts portal:
// modifiers CTRL, ALT, SHIFT, LOGO then the key, joined by '+' ("CTRL+ALT+space").
QString PortalTrigger(QKeyCombination keys);

// GNOME's accelerator text, for its custom keyboard shortcuts ("<Control><Alt>space").
QString GnomeAccelerator(QKeyCombination keys);

} // namespace ShortcutText
