#pragma once

#include "Clarity.h"
#include "SoundSettings.h"

#include <QMetaType>
#include <QString>

// The typist's sound settings, kept in the program's settings (the Speech Band ... Skip Pauses
// rows of SoundSettings, which hold the defaults and ranges: a stored value that is not valid
// reads back as its default).
struct SoundOptions {
    ClaritySwitches clarity;
    int loopSeconds = SoundSettings::LoopSeconds.defaultValue;
    double phrasePause = SoundSettings::PhrasePause.defaultValue;
    bool skipPauses = SoundSettings::SkipPauses.defaultValue;

    bool operator==(const SoundOptions& other) const;
    bool operator!=(const SoundOptions& other) const { return !(*this == other); }

    // Reads every value from the store, each falling back to its default when missing or not
    // valid.
    static SoundOptions Load();
    // Writes every value in one write of the store; false when it could not be written.
    bool Save() const;
};

Q_DECLARE_METATYPE(SoundOptions)
