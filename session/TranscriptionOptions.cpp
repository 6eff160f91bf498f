/*
 * Moves the transcription settings between the settings store and a plain value object. Load reads
 * row by row and Save gathers the same rows into one batch, so a row added to one must be added to
 * the other. The last chosen rate stays outside both: LastRate and KeepRate handle it alone, so
 * saving the other settings leaves it untouched.
 */
#include "TranscriptionOptions.h"

#include "PlayRate.h"
#include "SessionSettings.h"
#include "SettingsAccess.h"

namespace {

QStringList Patterns() {
    QStringList patterns;
    for (Timestamp::Format format : Timestamp::Formats())
        patterns.append(Timestamp::Pattern(format));
    return patterns;
}

} // namespace

TranscriptionOptions TranscriptionOptions::Load() {
    TranscriptionOptions options;
    options.backstepSeconds = SettingsSchema::Read(SessionSettings::Backstep);
    // The store holds the pattern's text, not the enum's number; a text that matches no format
    // leaves the default the struct was built with.
    options.timestampFormat =
        Timestamp::FormatOf(SettingsSchema::Read(SessionSettings::TimestampFormat, Patterns()))
            .value_or(options.timestampFormat);
    options.timestampOffsetSeconds = SettingsSchema::Read(SessionSettings::TimestampOffset);
    options.resume = SettingsSchema::Read(SessionSettings::Resume);
    options.rememberRate = SettingsSchema::Read(SessionSettings::RememberRate);
    options.keys = KeyChoices::Load();
    return options;
}

bool TranscriptionOptions::Save() const {
    SettingsSchema::Batch batch;
    batch.Set(SessionSettings::Backstep, backstepSeconds)
        .Set(SessionSettings::TimestampFormat, Timestamp::Pattern(timestampFormat))
        .Set(SessionSettings::TimestampOffset, timestampOffsetSeconds)
        .Set(SessionSettings::Resume, resume)
        .Set(SessionSettings::RememberRate, rememberRate);
    KeyChoices::Store(keys, batch);
    return batch.Save();
}

std::optional<QString> TranscriptionOptions::LastRate() {
    const QString rate = SettingsSchema::Read(SessionSettings::LastRate, PlayRate::Items);
    if (rate.isEmpty())
        return std::nullopt;
    return rate;
}

bool TranscriptionOptions::KeepRate(const QString& rate) {
    return SettingsSchema::Batch().Set(SessionSettings::LastRate, rate).Save();
}
