/*
 * Moves the volume and audio output between the settings store and a PlayerOptions value. Loading
 * passes each stored text through its validity check and keeps the member's default when the check
 * fails, so a bad entry spoils only itself. Saving writes both values without checking them.
 */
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
    // Both writes run before the results are combined, so a failed volume does not keep the output
    // from being saved.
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
    // Only outputs that play to a sound device: others (such as "pcm") write files, and a
    // hand-edited setting must not make the player write into the working folder.
    static const QStringList deviceDrivers{
        QStringLiteral("pulse"), QStringLiteral("pipewire"), QStringLiteral("alsa"),
        QStringLiteral("jack"),  QStringLiteral("sdl"),      QStringLiteral("openal"),
        QStringLiteral("oss"),   QStringLiteral("sndio")};
    // Group 1 is the driver, the optional rest a device: "alsa/hw:0" captures "alsa". With \z a
    // trailing newline is refused, which $ would let through.
    static const QRegularExpression pattern(
        QStringLiteral("\\A([A-Za-z0-9_-]+)(/[^\\x00-\\x1f\\x7f]+)?\\z"));
    if (text == AutoOutput || text == NullOutput)
        return true;
    const QRegularExpressionMatch match = pattern.match(text);
    return text.size() <= 256 && match.hasMatch() && deviceDrivers.contains(match.captured(1));
}
