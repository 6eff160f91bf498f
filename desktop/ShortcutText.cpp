#include "ShortcutText.h"

#include <QStringList>
#include <array>
#include <utility>

namespace ShortcutText {
namespace {

using Name = std::pair<Qt::Key, const char*>;

// Keys whose keysym name is not their own character. Qt's Meta is the key XKB calls Super
// (the Windows key), which both desktops accept as their LOGO/Super modifier.
constexpr std::array NamedKeys{
    Name{Qt::Key_Space, "space"},          Name{Qt::Key_Escape, "Escape"},
    Name{Qt::Key_Tab, "Tab"},              Name{Qt::Key_Backspace, "BackSpace"},
    Name{Qt::Key_Return, "Return"},        Name{Qt::Key_Enter, "KP_Enter"},
    Name{Qt::Key_Insert, "Insert"},        Name{Qt::Key_Delete, "Delete"},
    Name{Qt::Key_Pause, "Pause"},          Name{Qt::Key_Print, "Print"},
    Name{Qt::Key_Home, "Home"},            Name{Qt::Key_End, "End"},
    Name{Qt::Key_Left, "Left"},            Name{Qt::Key_Up, "Up"},
    Name{Qt::Key_Right, "Right"},          Name{Qt::Key_Down, "Down"},
    Name{Qt::Key_PageUp, "Page_Up"},       Name{Qt::Key_PageDown, "Page_Down"},
    Name{Qt::Key_ScrollLock, "Scroll_Lock"}, Name{Qt::Key_Menu, "Menu"},
    Name{Qt::Key_Exclam, "exclam"},        Name{Qt::Key_QuoteDbl, "quotedbl"},
    Name{Qt::Key_NumberSign, "numbersign"}, Name{Qt::Key_Dollar, "dollar"},
    Name{Qt::Key_Percent, "percent"},      Name{Qt::Key_Ampersand, "ampersand"},
    Name{Qt::Key_Apostrophe, "apostrophe"}, Name{Qt::Key_ParenLeft, "parenleft"},
    Name{Qt::Key_ParenRight, "parenright"}, Name{Qt::Key_Asterisk, "asterisk"},
    Name{Qt::Key_Plus, "plus"},            Name{Qt::Key_Comma, "comma"},
    Name{Qt::Key_Minus, "minus"},          Name{Qt::Key_Period, "period"},
    Name{Qt::Key_Slash, "slash"},          Name{Qt::Key_Colon, "colon"},
    Name{Qt::Key_Semicolon, "semicolon"},  Name{Qt::Key_Less, "less"},
    Name{Qt::Key_Equal, "equal"},          Name{Qt::Key_Greater, "greater"},
    Name{Qt::Key_Question, "question"},    Name{Qt::Key_At, "at"},
    Name{Qt::Key_BracketLeft, "bracketleft"}, Name{Qt::Key_Backslash, "backslash"},
    Name{Qt::Key_BracketRight, "bracketright"}, Name{Qt::Key_AsciiCircum, "asciicircum"},
    Name{Qt::Key_Underscore, "underscore"}, Name{Qt::Key_QuoteLeft, "grave"},
    Name{Qt::Key_BraceLeft, "braceleft"},  Name{Qt::Key_Bar, "bar"},
    Name{Qt::Key_BraceRight, "braceright"}, Name{Qt::Key_AsciiTilde, "asciitilde"},
    Name{Qt::Key_MediaPlay, "XF86AudioPlay"}, Name{Qt::Key_MediaPause, "XF86AudioPause"},
    Name{Qt::Key_MediaTogglePlayPause, "XF86AudioPlay"},
    Name{Qt::Key_MediaStop, "XF86AudioStop"}, Name{Qt::Key_MediaPrevious, "XF86AudioPrev"},
    Name{Qt::Key_MediaNext, "XF86AudioNext"}, Name{Qt::Key_AudioRewind, "XF86AudioRewind"},
    Name{Qt::Key_AudioForward, "XF86AudioForward"},
};

// The keypad's own keys, under the keypad modifier.
constexpr std::array KeypadKeys{
    Name{Qt::Key_Asterisk, "KP_Multiply"}, Name{Qt::Key_Plus, "KP_Add"},
    Name{Qt::Key_Minus, "KP_Subtract"},    Name{Qt::Key_Period, "KP_Decimal"},
    Name{Qt::Key_Slash, "KP_Divide"},      Name{Qt::Key_Enter, "KP_Enter"},
    Name{Qt::Key_Equal, "KP_Equal"},
};

QString Keysym(QKeyCombination keys) {
    const int key = keys.key();
    const bool keypad = keys.keyboardModifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? QStringLiteral("KP_") : QString()) + QChar(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key).toLower();
    if (keypad)
        for (const auto& [qtKey, name] : KeypadKeys)
            if (qtKey == key)
                return QLatin1String(name);
    for (const auto& [qtKey, name] : NamedKeys)
        if (qtKey == key)
            return QLatin1String(name);
    return {};
}

struct Modifier {
    Qt::KeyboardModifier qt;
    const char* portal;
    const char* gnome;
};

constexpr std::array Modifiers{
    Modifier{Qt::ControlModifier, "CTRL", "<Control>"},
    Modifier{Qt::AltModifier, "ALT", "<Alt>"},
    Modifier{Qt::ShiftModifier, "SHIFT", "<Shift>"},
    Modifier{Qt::MetaModifier, "LOGO", "<Super>"},
};

} // namespace

QString PortalTrigger(QKeyCombination keys) {
    const QString key = Keysym(keys);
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
    const QString key = Keysym(keys);
    if (key.isEmpty())
        return {};
    QString text;
    for (const Modifier& modifier : Modifiers)
        if (keys.keyboardModifiers().testFlag(modifier.qt))
            text += QLatin1String(modifier.gnome);
    return text + key;
}

} // namespace ShortcutText
