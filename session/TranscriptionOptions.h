#pragma once

#include "KeyChoices.h"
#include "SessionSettings.h"
#include "SettingsSchema.h"
#include "Timestamp.h"

#include <QString>
#include <optional>

// The typist's transcription settings, kept in the program's settings store: rows Backstep,
// TimestampFormat, TimestampOffset, Resume, RememberRate, LastRate and the keys of the settings
// schema (names, defaults, valid ranges); a stored value that is not valid reads back as its
// default.
struct TranscriptionOptions {
    // Seconds playback steps back whenever it is paused, in tenths; 0 = stay.
    static inline const QString BackstepKey = SessionSettings::Backstep.name.toString();
    static constexpr double MaxBackstepSeconds = SessionSettings::Backstep.max;
    // The pattern of a Timestamp::Format.
    static inline const QString TimestampFormatKey =
        SessionSettings::TimestampFormat.name.toString();
    // Seconds added to the position in a timestamp, in tenths.
    static inline const QString TimestampOffsetKey =
        SessionSettings::TimestampOffset.name.toString();
    static constexpr double MaxTimestampOffsetSeconds = SessionSettings::TimestampOffset.max;
    // "1" or "0": put a file opened again back where it stood; keep the rate chosen.
    static inline const QString ResumeKey = SessionSettings::Resume.name.toString();
    static inline const QString RememberRateKey = SessionSettings::RememberRate.name.toString();
    // The rate list's text last chosen, while Remember Rate is on.
    static inline const QString LastRateKey = SessionSettings::LastRate.name.toString();

    double backstepSeconds = SessionSettings::Backstep.defaultValue;
    Timestamp::Format timestampFormat = Timestamp::Format::Bracketed;
    double timestampOffsetSeconds = SessionSettings::TimestampOffset.defaultValue;
    bool resume = SessionSettings::Resume.defaultValue;
    bool rememberRate = SessionSettings::RememberRate.defaultValue;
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
