#include "TranscriptionOptions.h"

#include "PlayRate.h"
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
    options.backstepSeconds = SettingsSchema::Read(SettingsSchema::Backstep);
    options.timestampFormat =
        Timestamp::FormatOf(SettingsSchema::Read(SettingsSchema::TimestampFormat, Patterns()))
            .value_or(options.timestampFormat);
    options.timestampOffsetSeconds = SettingsSchema::Read(SettingsSchema::TimestampOffset);
    options.resume = SettingsSchema::Read(SettingsSchema::Resume);
    options.rememberRate = SettingsSchema::Read(SettingsSchema::RememberRate);
    options.keys = KeyChoices::Load();
    return options;
}

bool TranscriptionOptions::Save() const {
    SettingsSchema::Batch batch;
    batch.Set(SettingsSchema::Backstep, backstepSeconds)
        .Set(SettingsSchema::TimestampFormat, Timestamp::Pattern(timestampFormat))
        .Set(SettingsSchema::TimestampOffset, timestampOffsetSeconds)
        .Set(SettingsSchema::Resume, resume)
        .Set(SettingsSchema::RememberRate, rememberRate);
    KeyChoices::Store(keys, batch);
    return batch.Save();
}

std::optional<QString> TranscriptionOptions::LastRate() {
    const QString rate = SettingsSchema::Read(SettingsSchema::LastRate, PlayRate::Items);
    if (rate.isEmpty())
        return std::nullopt;
    return rate;
}

bool TranscriptionOptions::KeepRate(const QString& rate) {
    return SettingsSchema::Batch().Set(SettingsSchema::LastRate, rate).Save();
}
