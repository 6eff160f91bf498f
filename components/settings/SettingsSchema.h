#pragma once

#include <QStringView>

// The kinds of key this program keeps in its settings file, one row each: the name, what a
// missing key reads as, which stored texts are valid, and what a stored text that is not valid
// counts as. The rows are constants, declared by the capability that owns them beside its
// options (PedalSettings.h, SoundSettings.h, ...; the program's own store's are here) and joined
// into the list of every setting by the program (SettingsRows). SettingsAccess.h reads and
// writes them by their types, so a key can only be read as what its row says it holds. A new
// setting starts as a row in its owner's list.
namespace SettingsSchema {

enum class Kind { Text, Path, Amount, Integer, Decimal, Switch, Listed, Checked };

struct Row {
    QStringView name;
    Kind kind;
};

// Any text, kept as it stands.
struct TextKey : Row {
    QStringView defaultText;
    constexpr TextKey(QStringView keyName, QStringView defaultAs)
        : Row{keyName, Kind::Text}, defaultText(defaultAs) {}
};

// An absolute path (blanks around it left out), or empty for none; a relative path would depend
// on the folder the program was started from and counts as none. None when missing.
struct PathKey : Row {
    constexpr explicit PathKey(QStringView keyName) : Row{keyName, Kind::Path} {}
};

// Whole seconds as mod_RegistryAPI::ToWholeSeconds reads them; anything else counts as the
// default. The typist's text is kept as typed.
struct AmountKey : Row {
    qint32 defaultSeconds;
    constexpr AmountKey(QStringView keyName, qint32 defaultAs)
        : Row{keyName, Kind::Amount}, defaultSeconds(defaultAs) {}
};

// A whole number in digits within min..max (blanks around it allowed); anything else counts as
// the default.
struct IntegerKey : Row {
    int defaultValue;
    int min;
    int max;
    constexpr IntegerKey(QStringView keyName, int defaultAs, int low, int high)
        : Row{keyName, Kind::Integer}, defaultValue(defaultAs), min(low), max(high) {}
};

// A decimal number with a point, whatever the locale, within min..max (blanks around it
// allowed); anything else, also not-a-number and infinity, counts as the default. With tenths,
// it is kept and read to the nearest tenth.
struct DecimalKey : Row {
    enum Precision { AsWritten, Tenths };
    double defaultValue;
    double min;
    double max;
    Precision precision;
    constexpr DecimalKey(QStringView keyName, double defaultAs, double low, double high,
                         Precision kept)
        : Row{keyName, Kind::Decimal}, defaultValue(defaultAs), min(low), max(high),
          precision(kept) {}
};

// "1" or "0" (blanks around it allowed); anything else counts as the default.
struct SwitchKey : Row {
    bool defaultValue;
    constexpr SwitchKey(QStringView keyName, bool defaultAs)
        : Row{keyName, Kind::Switch}, defaultValue(defaultAs) {}
};

// One of a list of texts exactly, in its letter case (blanks around it allowed); the list
// belongs to the setting's owner (the pedal's actions, the rate list, the timestamp patterns),
// which gives it when reading. A text not in the list counts as garbageText.
struct ListedKey : Row {
    QStringView defaultText;
    QStringView garbageText;
    constexpr ListedKey(QStringView keyName, QStringView defaultAs, QStringView garbageAs)
        : Row{keyName, Kind::Listed}, defaultText(defaultAs), garbageText(garbageAs) {}
};

// A text the setting's owner accepts, as it stands (the player's audio outputs, a key of the key
// table); the owner gives the check when reading. A text it refuses counts as garbageText.
struct CheckedKey : Row {
    QStringView defaultText;
    QStringView garbageText;
    constexpr CheckedKey(QStringView keyName, QStringView defaultAs, QStringView garbageAs)
        : Row{keyName, Kind::Checked}, defaultText(defaultAs), garbageText(garbageAs) {}
};

// The typist's amounts: how far Rewind jumps back and Fast Forward jumps ahead.
inline constexpr AmountKey FastForward{u"FF Setting", 4};
inline constexpr AmountKey Rewind{u"RW Setting", 4};

// The read-only file of the About box's system look-ups.
inline constexpr TextKey SystemRegistryFile{u"System Registry File",
                                            u"/etc/auralis2000/registry.ini"};

// The settings of the program's own store, as the list of every setting (the capabilities'
// rows beside them) takes them.
inline constexpr const Row* Rows[] = {
    &FastForward,
    &Rewind,
    &SystemRegistryFile,
};

} // namespace SettingsSchema
