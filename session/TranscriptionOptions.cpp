#include "TranscriptionOptions.h"

#include "PlayRate.h"
#include "mod_RegistryAPI.h"

#include <QLocale>
#include <cmath>

namespace {

QString Stored(const QString& key) {
    using namespace mod_RegistryAPI;
    return GetSettingValue(ApplicationName, SectionName, key, {}).trimmed();
}

// Seconds in tenths within 0..max, as the store keeps them (a point, whatever the locale).
std::optional<double> Seconds(const QString& key, double max) {
    bool ok = false;
    const double seconds = QLocale::c().toDouble(Stored(key), &ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > max)
        return std::nullopt;
    return std::round(seconds * 10) / 10;
}

bool Switch(const QString& key, bool defaultValue) {
    const QString text = Stored(key);
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return defaultValue;
}

QString SwitchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TranscriptionOptions TranscriptionOptions::Load() {
    TranscriptionOptions options;
    options.backstepSeconds =
        Seconds(BackstepKey, MaxBackstepSeconds).value_or(options.backstepSeconds);
    options.timestampFormat =
        Timestamp::FormatOf(Stored(TimestampFormatKey)).value_or(options.timestampFormat);
    options.timestampOffsetSeconds = Seconds(TimestampOffsetKey, MaxTimestampOffsetSeconds)
                                         .value_or(options.timestampOffsetSeconds);
    options.resume = Switch(ResumeKey, options.resume);
    options.rememberRate = Switch(RememberRateKey, options.rememberRate);
    options.keys = KeyChoices::Load();
    return options;
}

bool TranscriptionOptions::Save() const {
    using namespace mod_RegistryAPI;
    return SaveSettingValues(
        ApplicationName, SectionName,
        QList<QPair<QString, QString>>{
            {BackstepKey, QLocale::c().toString(backstepSeconds, 'f', 1)},
            {TimestampFormatKey, Timestamp::Pattern(timestampFormat)},
            {TimestampOffsetKey, QLocale::c().toString(timestampOffsetSeconds, 'f', 1)},
            {ResumeKey, SwitchText(resume)},
            {RememberRateKey, SwitchText(rememberRate)}} +
            KeyChoices::Settings(keys));
}

std::optional<QString> TranscriptionOptions::LastRate() {
    const QString rate = Stored(LastRateKey);
    if (!PlayRate::Items.contains(rate))
        return std::nullopt;
    return rate;
}

bool TranscriptionOptions::KeepRate(const QString& rate) {
    using namespace mod_RegistryAPI;
    return SaveSettingValue(ApplicationName, SectionName, LastRateKey, rate);
}
