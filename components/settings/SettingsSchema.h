#pragma once

#include <QStringView>

// Every key this program keeps in its settings file, one row each: the name, what a missing key
// reads as, which stored texts are valid, and what a stored text that is not valid counts as.
// The rows are constants; SettingsAccess.h reads and writes them by their types, so a key can only
// be read as what its row says it holds. A new setting starts as a row here and in AllRows.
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

// The player: volume in percent; "auto", "null" or an output that plays to a sound device.
inline constexpr IntegerKey Volume{u"Volume", 100, 0, 100};
inline constexpr CheckedKey AudioOutput{u"Audio Output", u"auto", u"auto"};

// The read-only file of the About box's system look-ups.
inline constexpr TextKey SystemRegistryFile{u"System Registry File",
                                            u"/etc/auralis2000/registry.ini"};

// The foot pedal: each pedal's action (one of the pedal's actions), milliseconds between
// repeats of a held jump, seconds back when a play-while-held pedal is released, and an evdev
// stream to read besides the known pedals.
inline constexpr ListedKey FootPedalLeft{u"Foot Pedal Left", u"rewind", u"rewind"};
inline constexpr ListedKey FootPedalMiddle{u"Foot Pedal Middle", u"play-while-held",
                                           u"play-while-held"};
inline constexpr ListedKey FootPedalRight{u"Foot Pedal Right", u"fast-forward", u"fast-forward"};
inline constexpr IntegerKey FootPedalRepeat{u"Foot Pedal Repeat", 500, 100, 5000};
inline constexpr DecimalKey FootPedalBackstep{u"Foot Pedal Backstep", 0, 0, 10,
                                              DecimalKey::AsWritten};
inline constexpr PathKey FootPedalDevice{u"Foot Pedal Device"};

// Transcription: the backstep on every pause and the timestamp offset in seconds; the timestamp
// pattern; resume and remembering the rate; the rate list's text last chosen (none at first).
inline constexpr DecimalKey Backstep{u"Backstep", 0, 0, 10, DecimalKey::Tenths};
inline constexpr ListedKey TimestampFormat{u"Timestamp Format", u"[hh:mm:ss]", u"[hh:mm:ss]"};
inline constexpr DecimalKey TimestampOffset{u"Timestamp Offset", 0, 0, 999 * 3600,
                                            DecimalKey::Tenths};
inline constexpr SwitchKey Resume{u"Resume", true};
inline constexpr SwitchKey RememberRate{u"Remember Rate", true};
inline constexpr ListedKey LastRate{u"Last Rate", u"", u""};

// The waveform under the player is shown.
inline constexpr SwitchKey ShowWaveform{u"Show Waveform", true};

// The video window: shown when a file with a picture is loaded; where and how big it was last
// (Qt's saved geometry in base64; garbage leaves the default place); kept over other windows;
// the picture decoded by the graphics card where libmpv finds that safe (off: by the processor).
inline constexpr SwitchKey ShowVideo{u"Show Video", true};
inline constexpr TextKey VideoWindow{u"Video Window", u""};
inline constexpr SwitchKey VideoOnTop{u"Video Always on Top", false};
inline constexpr SwitchKey VideoHardwareDecoding{u"Video Hardware Decoding", false};

// The sound of hard recordings: the clarity switches, the boost in percent, the channel heard,
// how many seconds "loop the last seconds" repeats, the shortest pause between phrases, and
// pauses skipped while playing.
inline constexpr SwitchKey SpeechBand{u"Speech Band", false};
inline constexpr SwitchKey NoiseReduction{u"Noise Reduction", false};
inline constexpr SwitchKey LevelVoices{u"Level Voices", false};
inline constexpr IntegerKey VolumeBoost{u"Volume Boost", 100, 100, 300};
inline constexpr ListedKey SoundChannel{u"Sound Channel", u"both", u"both"};
inline constexpr IntegerKey LoopSeconds{u"Loop Seconds", 5, 1, 60};
inline constexpr DecimalKey PhrasePause{u"Phrase Pause", 0.5, 0.2, 5, DecimalKey::Tenths};
inline constexpr SwitchKey SkipPauses{u"Skip Pauses", false};

// The typist was once asked about GNOME shortcuts or told where the keys work.
inline constexpr SwitchKey DesktopKeysOffered{u"Desktop Keys Offered", false};

// The typist's global keys in Qt's portable key text; empty = no key. A text the key table does
// not take leaves that action without a key.
inline constexpr CheckedKey KeyPlayPause{u"Key Play Pause", u"Pause", u""};
inline constexpr CheckedKey KeyPlayPause2{u"Key Play Pause 2", u"F7", u""};
inline constexpr CheckedKey KeyGoToBeginning{u"Key Go to Beginning", u"F9", u""};
inline constexpr CheckedKey KeyRewind{u"Key Rewind", u"F10", u""};
inline constexpr CheckedKey KeyFastForward{u"Key Fast Forward", u"F11", u""};
inline constexpr CheckedKey KeyGoToEnd{u"Key Go to End", u"F12", u""};
inline constexpr CheckedKey KeyCopyTimestamp{u"Key Copy Timestamp", u"", u""};
inline constexpr CheckedKey KeyGoToTimestamp{u"Key Go to Timestamp", u"", u""};
inline constexpr CheckedKey KeyIncreasePlayrate{u"Key Increase Playrate", u"", u""};
inline constexpr CheckedKey KeyDecreasePlayrate{u"Key Decrease Playrate", u"", u""};
inline constexpr CheckedKey KeyGoToTime{u"Key Go to Time", u"", u""};
inline constexpr CheckedKey KeyLoopLast{u"Key Loop Last Seconds", u"", u""};
inline constexpr CheckedKey KeyMarkA{u"Key Mark Loop Start", u"", u""};
inline constexpr CheckedKey KeyMarkB{u"Key Mark Loop End", u"", u""};
inline constexpr CheckedKey KeyLoopOff{u"Key Loop Off", u"", u""};
inline constexpr CheckedKey KeyNextPhrase{u"Key Next Phrase", u"", u""};
inline constexpr CheckedKey KeyPreviousPhrase{u"Key Previous Phrase", u"", u""};
inline constexpr CheckedKey KeySpeechBand{u"Key Speech Band", u"", u""};
inline constexpr CheckedKey KeyNoiseReduction{u"Key Noise Reduction", u"", u""};
inline constexpr CheckedKey KeyLevelVoices{u"Key Level Voices", u"", u""};
inline constexpr CheckedKey KeyVolumeBoost{u"Key Volume Boost", u"", u""};
inline constexpr CheckedKey KeyChannelBoth{u"Key Both Channels", u"", u""};
inline constexpr CheckedKey KeyChannelLeft{u"Key Left Channel", u"", u""};
inline constexpr CheckedKey KeyChannelRight{u"Key Right Channel", u"", u""};
inline constexpr CheckedKey KeyChannelMono{u"Key Mono", u"", u""};
inline constexpr CheckedKey KeySkipPauses{u"Key Skip Pauses", u"", u""};
inline constexpr CheckedKey KeyShowList{u"Key Dictation List", u"", u""};
inline constexpr CheckedKey KeyMarkDone{u"Key Mark Done", u"", u""};
inline constexpr CheckedKey KeyMarkDoneNext{u"Key Mark Done and Next", u"", u""};
inline constexpr CheckedKey KeyNextDictation{u"Key Next Dictation", u"", u""};

// The dictation list: the folders it watches and the names of a recorder's dictation folders,
// one a line (DictationSettings reads the lists); the folder dictations marked done move to
// (none: they stay); the list window's place and size (saveGeometry, Base64); the column the
// list is sorted by (one of DictationModel's column names) and in which direction; the columns'
// widths in pixels, comma-separated in column order (anything else: widths fitting the texts).
inline constexpr TextKey DictationFolders{u"Dictation Folders", u""};
inline constexpr TextKey RecorderFolders{u"Recorder Folders", u"DICT\nRECORDER\nVOICE"};
inline constexpr PathKey DictationDoneFolder{u"Dictation Done Folder"};
inline constexpr TextKey DictationListGeometry{u"Dictation List Geometry", u""};
inline constexpr ListedKey DictationListSort{u"Dictation List Sort", u"priority", u"priority"};
inline constexpr ListedKey DictationListSortOrder{u"Dictation List Sort Order", u"ascending",
                                                  u"ascending"};
inline constexpr TextKey DictationListColumns{u"Dictation List Columns", u""};

inline constexpr const Row* AllRows[] = {
    &FastForward,
    &Rewind,
    &Volume,
    &AudioOutput,
    &SystemRegistryFile,
    &FootPedalLeft,
    &FootPedalMiddle,
    &FootPedalRight,
    &FootPedalRepeat,
    &FootPedalBackstep,
    &FootPedalDevice,
    &Backstep,
    &TimestampFormat,
    &TimestampOffset,
    &Resume,
    &RememberRate,
    &LastRate,
    &ShowWaveform,
    &ShowVideo,
    &VideoWindow,
    &VideoOnTop,
    &VideoHardwareDecoding,
    &SpeechBand,
    &NoiseReduction,
    &LevelVoices,
    &VolumeBoost,
    &SoundChannel,
    &LoopSeconds,
    &PhrasePause,
    &SkipPauses,
    &DesktopKeysOffered,
    &KeyPlayPause,
    &KeyPlayPause2,
    &KeyGoToBeginning,
    &KeyRewind,
    &KeyFastForward,
    &KeyGoToEnd,
    &KeyCopyTimestamp,
    &KeyGoToTimestamp,
    &KeyIncreasePlayrate,
    &KeyDecreasePlayrate,
    &KeyGoToTime,
    &KeyLoopLast,
    &KeyMarkA,
    &KeyMarkB,
    &KeyLoopOff,
    &KeyNextPhrase,
    &KeyPreviousPhrase,
    &KeySpeechBand,
    &KeyNoiseReduction,
    &KeyLevelVoices,
    &KeyVolumeBoost,
    &KeyChannelBoth,
    &KeyChannelLeft,
    &KeyChannelRight,
    &KeyChannelMono,
    &KeySkipPauses,
    &KeyShowList,
    &KeyMarkDone,
    &KeyMarkDoneNext,
    &KeyNextDictation,
    &DictationFolders,
    &RecorderFolders,
    &DictationDoneFolder,
    &DictationListGeometry,
    &DictationListSort,
    &DictationListSortOrder,
    &DictationListColumns,
};

} // namespace SettingsSchema
