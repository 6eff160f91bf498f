#pragma once

#include "Clarity.h"

#include <QMetaType>
#include <QString>

// The typist's sound settings, kept in the program's settings store (mod_RegistryAPI). Keys,
// defaults and valid values are declared here side by side; a stored value that is not valid
// reads back as its default.
struct SoundOptions {
    // "1" or "0" each, otherwise "0".
    static inline const QString SpeechBandKey = QStringLiteral("Speech Band");
    static inline const QString NoiseReductionKey = QStringLiteral("Noise Reduction");
    static inline const QString LevelVoicesKey = QStringLiteral("Level Voices");
    // Whole percent, 100 to 300, otherwise 100.
    static inline const QString VolumeBoostKey = QStringLiteral("Volume Boost");
    // "both", "left", "right" or "mono", otherwise "both".
    static inline const QString ChannelKey = QStringLiteral("Sound Channel");
    // Whole seconds that "loop the last seconds" repeats, 1 to 60, otherwise 5.
    static inline const QString LoopSecondsKey = QStringLiteral("Loop Seconds");
    static constexpr int MinLoopSeconds = 1;
    static constexpr int MaxLoopSeconds = 60;
    // The shortest pause between phrases, seconds in tenths, 0.2 to 5, otherwise 0.5.
    static inline const QString PhrasePauseKey = QStringLiteral("Phrase Pause");
    static constexpr double MinPhrasePause = 0.2;
    static constexpr double MaxPhrasePause = 5;
    // "1" or "0": pauses longer than the phrase pause are shortened while playing; otherwise "0".
    static inline const QString SkipPausesKey = QStringLiteral("Skip Pauses");

    ClaritySwitches clarity;
    int loopSeconds = 5;
    double phrasePause = 0.5;
    bool skipPauses = false;

    bool operator==(const SoundOptions& other) const;
    bool operator!=(const SoundOptions& other) const { return !(*this == other); }

    // Reads every value from the store, each falling back to its default when missing or not
    // valid.
    static SoundOptions Load();
    // Writes every value in one write of the store; false when it could not be written.
    bool Save() const;
};

Q_DECLARE_METATYPE(SoundOptions)
