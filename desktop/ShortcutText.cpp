/*
 * Spells a key combination for the portal and for GNOME. Both functions take the key's name from
 * KeyTable and go through the same modifier table, differing only in the column they use and in
 * how they join the parts.
 */
#include "ShortcutText.h"

#include "KeyTable.h"

#include <QStringList>
#include <array>

namespace ShortcutText {
namespace {

// Qt's Meta is the key XKB calls Super (the Windows key), which both desktops accept as their
// LOGO/Super modifier.
struct Modifier {
    Qt::KeyboardModifier qt;
    const char* portal;
    const char* gnome;
};

// The order here is the order in the texts: Shift+Meta+F10 gives "SHIFT+LOGO+F10" and
// "<Shift><Super>F10". A modifier without a row, such as the keypad's, adds no text.
constexpr std::array Modifiers{
    Modifier{Qt::ControlModifier, "CTRL", "<Control>"},
    Modifier{Qt::AltModifier, "ALT", "<Alt>"},
    Modifier{Qt::ShiftModifier, "SHIFT", "<Shift>"},
    Modifier{Qt::MetaModifier, "LOGO", "<Super>"},
};

} // namespace

QString PortalTrigger(QKeyCombination keys) {
    const QString key = KeyTable::NameOf(keys);
    if (key.isEmpty())
        return {};
    QStringList parts;
    for (const Modifier& modifier : Modifiers)
        if (keys.keyboardModifiers().testFlag(modifier.qt))
            parts << QLatin1String(modifier.portal);
    parts << key;
    return parts.join(QLatin1Char('+'));
}

QString GnomeAccelerator(QKeyCombination keys) {
    const QString key = KeyTable::NameOf(keys);
    if (key.isEmpty())
        return {};
    QString text;
    for (const Modifier& modifier : Modifiers)
        if (keys.keyboardModifiers().testFlag(modifier.qt))
            text += QLatin1String(modifier.gnome);
    return text + key;
}

} // namespace ShortcutText
