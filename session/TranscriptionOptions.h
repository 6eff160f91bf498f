#pragma once

#include "KeyChoices.h"
#include "Timestamp.h"

#include <QString>
#include <optional>

// The typist's transcription settings, kept in the program's settings store (mod_RegistryAPI).
// Keys, defaults and valid ranges are declared here side by side; a stored value that is not
// valid reads back as its default.
struct TranscriptionOptions {
    // Seconds playback steps back whenever it is paused, in tenths; 0 = stay.
    static inline const QString BackstepKey = QStringLiteral("Backstep");
    static constexpr double MaxBackstepSeconds = 10;
    // The pattern of a Timestamp::Format.
    static inline const QString TimestampFormatKey = QStringLiteral("Timestamp Format");
    // Seconds added to the position in a timestamp, in tenths.
    static inline const QString TimestampOffsetKey = QStringLiteral("Timestamp Offset");
    static constexpr double MaxTimestampOffsetSeconds = 999 * 3600;
    // "1" or "0": put a file opened again back where it stood; keep the rate chosen.
    static inline const QString ResumeKey = QStringLiteral("Resume");
    static inline const QString RememberRateKey = QStringLiteral("Remember Rate");
    // The rate list's text last chosen, while Remember Rate is on.
    static inline const QString LastRateKey = QStringLiteral("Last Rate");

    double backstepSeconds = 0;
    Timestamp::Format timestampFormat = Timestamp::Format::Bracketed;
    double timestampOffsetSeconds = 0;
    bool resume = true;
    bool rememberRate = true;
    // The global key of each slot of KeyChoices.
    QList<KeyChoices::Choice> keys = KeyChoices::Defaults();

    // Reads every value from the store, each falling back to its default when missing or not
    // valid.
    static TranscriptionOptions Load();
    // Writes every value in one write of the store; false when it could not be written.
    bool Save() const;

    // The rate list's text kept under LastRateKey; nothing when none is kept or it is not an item
    // of the list.
    static std::optional<QString> LastRate();
    // Keeps the rate list's text; false when the store could not be written.
    static bool KeepRate(const QString& rate);
};
