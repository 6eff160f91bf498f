#include "KeyTable.h"

#include <array>
#include <xkbcommon/xkbcommon.h>

namespace KeyTable {
namespace {

struct Entry {
    Qt::Key qt;
    xkb_keysym_t keysym;
    // The keysym's name for the desktops: Page_Up and Page_Down rather than the older Prior and
    // Next that XKB gives first.
    const char* name;
};

// Keys outside Latin-1 and the function keys. Qt reports the media play/pause key as either of
// its two play keys, depending on the platform.
constexpr std::array OtherKeys{
    Entry{Qt::Key_Escape, XKB_KEY_Escape, "Escape"},
    Entry{Qt::Key_Tab, XKB_KEY_Tab, "Tab"},
    Entry{Qt::Key_Backspace, XKB_KEY_BackSpace, "BackSpace"},
    Entry{Qt::Key_Return, XKB_KEY_Return, "Return"},
    Entry{Qt::Key_Enter, XKB_KEY_KP_Enter, "KP_Enter"},
    Entry{Qt::Key_Insert, XKB_KEY_Insert, "Insert"},
    Entry{Qt::Key_Delete, XKB_KEY_Delete, "Delete"},
    Entry{Qt::Key_Pause, XKB_KEY_Pause, "Pause"},
    Entry{Qt::Key_Print, XKB_KEY_Print, "Print"},
    Entry{Qt::Key_ScrollLock, XKB_KEY_Scroll_Lock, "Scroll_Lock"},
    Entry{Qt::Key_Home, XKB_KEY_Home, "Home"},
    Entry{Qt::Key_End, XKB_KEY_End, "End"},
    Entry{Qt::Key_Left, XKB_KEY_Left, "Left"},
    Entry{Qt::Key_Up, XKB_KEY_Up, "Up"},
    Entry{Qt::Key_Right, XKB_KEY_Right, "Right"},
    Entry{Qt::Key_Down, XKB_KEY_Down, "Down"},
    Entry{Qt::Key_PageUp, XKB_KEY_Page_Up, "Page_Up"},
    Entry{Qt::Key_PageDown, XKB_KEY_Page_Down, "Page_Down"},
    Entry{Qt::Key_Menu, XKB_KEY_Menu, "Menu"},
    Entry{Qt::Key_MediaPlay, XKB_KEY_XF86AudioPlay, "XF86AudioPlay"},
    Entry{Qt::Key_MediaTogglePlayPause, XKB_KEY_XF86AudioPlay, "XF86AudioPlay"},
    Entry{Qt::Key_MediaPause, XKB_KEY_XF86AudioPause, "XF86AudioPause"},
    Entry{Qt::Key_MediaStop, XKB_KEY_XF86AudioStop, "XF86AudioStop"},
    Entry{Qt::Key_MediaPrevious, XKB_KEY_XF86AudioPrev, "XF86AudioPrev"},
    Entry{Qt::Key_MediaNext, XKB_KEY_XF86AudioNext, "XF86AudioNext"},
    Entry{Qt::Key_AudioRewind, XKB_KEY_XF86AudioRewind, "XF86AudioRewind"},
    Entry{Qt::Key_AudioForward, XKB_KEY_XF86AudioForward, "XF86AudioForward"},
};

// The keypad's own keys besides its digits, under the keypad modifier.
constexpr std::array KeypadKeys{
    Entry{Qt::Key_Asterisk, XKB_KEY_KP_Multiply, "KP_Multiply"},
    Entry{Qt::Key_Plus, XKB_KEY_KP_Add, "KP_Add"},
    Entry{Qt::Key_Minus, XKB_KEY_KP_Subtract, "KP_Subtract"},
    Entry{Qt::Key_Period, XKB_KEY_KP_Decimal, "KP_Decimal"},
    Entry{Qt::Key_Slash, XKB_KEY_KP_Divide, "KP_Divide"},
    Entry{Qt::Key_Enter, XKB_KEY_KP_Enter, "KP_Enter"},
    Entry{Qt::Key_Equal, XKB_KEY_KP_Equal, "KP_Equal"},
};

struct Symbol {
    xkb_keysym_t keysym;
    QString name;
};

template <typename Table> std::optional<Symbol> Find(const Table& table, int key) {
    for (const Entry& entry : table)
        if (entry.qt == key)
            return Symbol{entry.keysym, QLatin1String(entry.name)};
    return std::nullopt;
}

// The name XKB gives a Latin-1 key, as typed without Shift: Qt names letters by their
// capitals, the desktops by the small letters.
QString Latin1Name(xkb_keysym_t keysym) {
    char name[64];
    const int length = xkb_keysym_get_name(xkb_keysym_to_lower(keysym), name, sizeof name);
    if (length <= 0 || length >= int(sizeof name))
        return {};
    return QString::fromLatin1(name, length);
}

std::optional<Symbol> SymbolOf(QKeyCombination keys) {
    const int key = keys.key();
    if (keys.keyboardModifiers().testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return Symbol{xkb_keysym_t(XKB_KEY_KP_0 + (key - Qt::Key_0)),
                          QStringLiteral("KP_") + QChar(key)};
        if (auto keypad = Find(KeypadKeys, key))
            return keypad;
    }
    // Latin-1 keys have the same numbers in both.
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return Symbol{xkb_keysym_t(key), Latin1Name(xkb_keysym_t(key))};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return Symbol{xkb_keysym_t(XKB_KEY_F1 + (key - Qt::Key_F1)),
                      QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1)};
    return Find(OtherKeys, key);
}

} // namespace

std::optional<quint32> KeysymOf(QKeyCombination keys) {
    const std::optional<Symbol> symbol = SymbolOf(keys);
    if (!symbol)
        return std::nullopt;
    return symbol->keysym;
}

QString NameOf(QKeyCombination keys) {
    const std::optional<Symbol> symbol = SymbolOf(keys);
    return symbol ? symbol->name : QString();
}

} // namespace KeyTable
