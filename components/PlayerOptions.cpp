#include "PlayerOptions.h"

#include "mod_RegistryAPI.h"

#include <QRegularExpression>

PlayerOptions PlayerOptions::Load() {
    using namespace mod_RegistryAPI;
    PlayerOptions options;
    const QString volume = GetSettingValue(ApplicationName, SectionName, VolumeKey, {});
    if (IsValidVolume(volume))
        options.volume = volume.trimmed().toInt();
    const QString output = GetSettingValue(ApplicationName, SectionName, AudioOutputKey, {});
    if (IsValidAudioOutput(output))
        options.audioOutput = output;
    return options;
}

bool PlayerOptions::Save() const {
    using namespace mod_RegistryAPI;
    const bool volumeSaved =
        SaveSettingValue(ApplicationName, SectionName, VolumeKey, QString::number(volume));
    const bool outputSaved =
        SaveSettingValue(ApplicationName, SectionName, AudioOutputKey, audioOutput);
    return volumeSaved && outputSaved;
}

bool PlayerOptions::IsValidVolume(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= MinVolume && value <= MaxVolume;
}

bool PlayerOptions::IsValidAudioOutput(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[A-Za-z0-9_-]+(/[^\\x00-\\x1f\\x7f]+)?\\z"));
    return text.size() <= 256 && pattern.match(text).hasMatch();
}
