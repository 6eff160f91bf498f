/*
 * Reads, writes and checks the player's settings through the settings schema. Load fills a fresh
 * PlayerOptions row by row, and Save queues two of the three values in a Batch that goes to the
 * store in one call. IsValidAudioOutput is the gate for output names: Load hands it to the
 * schema's reader, so a stored text it refuses is replaced by the row's garbage text.
 */
#include "PlayerOptions.h"

#include "PlayerSettings.h"
#include "SettingsAccess.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

PlayerOptions PlayerOptions::Load() {
    PlayerOptions options;
    options.volume = SettingsSchema::Read(PlayerSettings::Volume);
    options.audioOutput = SettingsSchema::Read(PlayerSettings::AudioOutput, &IsValidAudioOutput);
    options.hardwareDecoding = SettingsSchema::Read(PlayerSettings::VideoHardwareDecoding);
    return options;
}

// hardwareDecoding is left out, so saving never overwrites the row that is set elsewhere.
bool PlayerOptions::Save() const {
    return SettingsSchema::Batch()
        .Set(PlayerSettings::Volume, volume)
        .Set(PlayerSettings::AudioOutput, audioOutput)
        .Save();
}

bool PlayerOptions::IsValidAudioOutput(const QString& text) {
    // Only outputs that play to a sound device, each with a device name of the forms its driver
    // lists: others (the "pcm" output, ALSA's file and pipe plugins) write files or run commands,
    // and a hand-edited setting must do neither.
    struct Driver {
        QString name;
        QRegularExpression device;
    };
    // \A and \z tie the pattern to the whole text; $ would also accept a line break at the end.
    static const QRegularExpression serverNode(QStringLiteral("\\A[A-Za-z0-9_.:@+-]+\\z"));
    static const QRegularExpression spokenName(
        QStringLiteral("\\A[A-Za-z0-9 _.,:()#@+\\[\\]-]+\\z"));
    static const std::vector<Driver> drivers{
        {QStringLiteral("alsa"),
         QRegularExpression(QStringLiteral(
             "\\A(default|sysdefault|hw|plughw|front|rear|center_lfe|side|surround2[01]|"
             "surround4[01]|surround5[01]|surround71|iec958|spdif|hdmi|dmix|dsnoop|usbstream|"
             "pulse|pipewire|jack|null)(:[A-Za-z0-9_.,=-]+)?\\z"))},
        {QStringLiteral("pulse"), serverNode},
        {QStringLiteral("pipewire"), serverNode},
        {QStringLiteral("jack"), serverNode},
        {QStringLiteral("sdl"), spokenName},
        {QStringLiteral("openal"), spokenName},
        {QStringLiteral("oss"), QRegularExpression(QStringLiteral("\\A/dev/(dsp|adsp|audio)[0-9]*\\z"))},
        {QStringLiteral("sndio"), QRegularExpression(QStringLiteral("\\A(default|r?snd/[0-9]+)\\z"))},
    };
    // Neither name is in the driver table, so both must be accepted before the lookup.
    if (text == AutoOutput || text == NullOutput)
        return true;
    if (text.size() > 256)
        return false;
    // Only the first slash separates, as device names may hold more: "oss//dev/dsp" gives driver
    // "oss" and device "/dev/dsp".
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString driverName = slash < 0 ? text : text.left(slash);
    const auto driver = std::find_if(drivers.cbegin(), drivers.cend(),
                                     [&driverName](const Driver& d) { return d.name == driverName; });
    // A driver alone ("alsa") passes, but "alsa/" does not, since no pattern matches an empty
    // device.
    return driver != drivers.cend() &&
           (slash < 0 || driver->device.match(text.mid(slash + 1)).hasMatch());
}
