#include "SoundOptions.h"

#include "mod_RegistryAPI.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace {

using Channel = ClaritySwitches::Channel;

const std::array<std::pair<Channel, const char*>, 4> ChannelNames{{
    {Channel::Both, "both"},
    {Channel::Left, "left"},
    {Channel::Right, "right"},
    {Channel::Mono, "mono"},
}};

QString Stored(const QString& key) {
    using namespace mod_RegistryAPI;
    return GetSettingValue(ApplicationName, SectionName, key, {}).trimmed();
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

// Plain digits only: no sign, blank or point inside.
std::optional<int> Whole(const QString& key, int min, int max) {
    const QString text = Stored(key);
    if (text.isEmpty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c < u'\x80'; }))
        return std::nullopt;
    const int value = text.toInt();
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

// Seconds with a point, whatever the locale, rounded to tenths.
std::optional<double> Seconds(const QString& key, double min, double max) {
    bool ok = false;
    const double seconds = QLocale::c().toDouble(Stored(key), &ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    const double tenths = std::round(seconds * 10) / 10;
    if (tenths < min || tenths > max)
        return std::nullopt;
    return tenths;
}

Channel ChannelOf(const QString& text, Channel defaultValue) {
    for (const auto& [channel, name] : ChannelNames) {
        if (text == QLatin1String(name))
            return channel;
    }
    return defaultValue;
}

QString ChannelText(Channel channel) {
    for (const auto& [value, name] : ChannelNames) {
        if (value == channel)
            return QLatin1String(name);
    }
    return {};
}

} // namespace

bool SoundOptions::operator==(const SoundOptions& other) const {
    return clarity == other.clarity && loopSeconds == other.loopSeconds &&
           phrasePause == other.phrasePause && skipPauses == other.skipPauses;
}

SoundOptions SoundOptions::Load() {
    SoundOptions options;
    ClaritySwitches& clarity = options.clarity;
    clarity.speechBand = Switch(SpeechBandKey, clarity.speechBand);
    clarity.noiseReduction = Switch(NoiseReductionKey, clarity.noiseReduction);
    clarity.levelVoices = Switch(LevelVoicesKey, clarity.levelVoices);
    clarity.boostPercent = Whole(VolumeBoostKey, ClaritySwitches::MinBoostPercent,
                                 ClaritySwitches::MaxBoostPercent)
                               .value_or(clarity.boostPercent);
    clarity.channel = ChannelOf(Stored(ChannelKey), clarity.channel);
    options.loopSeconds =
        Whole(LoopSecondsKey, MinLoopSeconds, MaxLoopSeconds).value_or(options.loopSeconds);
    options.phrasePause =
        Seconds(PhrasePauseKey, MinPhrasePause, MaxPhrasePause).value_or(options.phrasePause);
    options.skipPauses = Switch(SkipPausesKey, options.skipPauses);
    return options;
}

bool SoundOptions::Save() const {
    using namespace mod_RegistryAPI;
    return SaveSettingValues(
        ApplicationName, SectionName,
        {{SpeechBandKey, SwitchText(clarity.speechBand)},
         {NoiseReductionKey, SwitchText(clarity.noiseReduction)},
         {LevelVoicesKey, SwitchText(clarity.levelVoices)},
         {VolumeBoostKey, QString::number(clarity.boostPercent)},
         {ChannelKey, ChannelText(clarity.channel)},
         {LoopSecondsKey, QString::number(loopSeconds)},
         {PhrasePauseKey, QLocale::c().toString(phrasePause, 'f', 1)},
         {SkipPausesKey, SwitchText(skipPauses)}});
}
