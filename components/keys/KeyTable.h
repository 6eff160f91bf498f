#pragma once

#include <QKeyCombination>
#include <QString>
#include <optional>

// The one table of the keys that work outside this program's windows: a Qt key's X key symbol
// (keysym), which the hook grabs, and that keysym's XKB name, by which the desktops' shortcut
// texts (the GlobalShortcuts portal, GNOME) name a key. Every key with a keysym has a name, so a
// key the hook can catch can also be handed to the desktop. Pure; any thread.
namespace KeyTable {

// The keysym of the combination's key; none for a key outside the table. The keypad modifier
// picks the keypad's own key where there is one (KP_5, KP_Add); other modifiers play no part.
// Qt names letters by their capitals, whose keysyms sit on the same keys as the small letters.
std::optional<quint32> KeysymOf(QKeyCombination keys);

// The XKB name of the key as typed without Shift ("F10", "space", "a", "eacute", "KP_Add",
// "XF86AudioPlay"); empty exactly where KeysymOf has none.
QString NameOf(QKeyCombination keys);

} // namespace KeyTable
