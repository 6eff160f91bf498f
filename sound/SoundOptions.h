#pragma once

#include "Clarity.h"

#include <QMetaType>
#include <QString>

// The typist's sound settings, kept in the program's settings (the schema's Speech Band ... Skip
// Pauses rows: a stored value that is not valid reads back as its default).
struct SoundOptions {
    static constexpr int MinLoopSeconds = 1;
    static constexpr int MaxLoopSeconds = 60;
    static constexpr double MinPhrasePause = 0.2;
    static constexpr double MaxPhrasePause = 5;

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
