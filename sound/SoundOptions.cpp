#include "SoundOptions.h"

#include "SettingsAccess.h"
#include "SoundSettings.h"

#include <QStringList>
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

Channel ChannelOf(const QString& text) {
    for (const auto& [channel, name] : ChannelNames) {
        if (text == QLatin1String(name))
            return channel;
    }
    return Channel::Both;
}

QStringList ChannelTexts() {
    QStringList texts;
    for (const auto& [channel, name] : ChannelNames)
        texts << QLatin1String(name);
    return texts;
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
    using namespace SettingsSchema;
    using namespace SoundSettings;
    SoundOptions options;
    ClaritySwitches& clarity = options.clarity;
    clarity.speechBand = Read(SpeechBand);
    clarity.noiseReduction = Read(NoiseReduction);
    clarity.levelVoices = Read(LevelVoices);
    clarity.boostPercent = Read(VolumeBoost);
    clarity.channel = ChannelOf(Read(SoundChannel, ChannelTexts()));
    options.loopSeconds = Read(LoopSeconds);
    options.phrasePause = Read(PhrasePause);
    options.skipPauses = Read(SkipPauses);
    return options;
}

bool SoundOptions::Save() const {
    using namespace SettingsSchema;
    using namespace SoundSettings;
    return Batch()
        .Set(SpeechBand, clarity.speechBand)
        .Set(NoiseReduction, clarity.noiseReduction)
        .Set(LevelVoices, clarity.levelVoices)
        .Set(VolumeBoost, clarity.boostPercent)
        .Set(SoundChannel, ChannelText(clarity.channel))
        .Set(LoopSeconds, loopSeconds)
        .Set(PhrasePause, phrasePause)
        .Set(SkipPauses, skipPauses)
        .Save();
}
