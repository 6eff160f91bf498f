#pragma once

#include <QString>

// The player's own settings, kept in the program's settings store (mod_RegistryAPI): the volume
// and the audio output. Keys, defaults and valid ranges are declared here side by side; a stored
// value that is not valid reads back as its default.
struct PlayerOptions {
    static inline const QString VolumeKey = QStringLiteral("Volume");
    static constexpr int MinVolume = 0;
    static constexpr int MaxVolume = 100;
    static constexpr int DefaultVolume = 100;

    // "auto" lets the engine pick a working output, "null" plays with no sound device, any other
    // value is an output of the engine's list, "driver" or "driver/device".
    static inline const QString AudioOutputKey = QStringLiteral("Audio Output");
    static inline const QString AutoOutput = QStringLiteral("auto");
    static inline const QString NullOutput = QStringLiteral("null");

    int volume = DefaultVolume;
    QString audioOutput = AutoOutput;

    // Reads both values from the store, each falling back to its default when missing or not valid.
    static PlayerOptions Load();
    // Writes both values; false when the store could not be written.
    bool Save() const;

    // Whole number text within MinVolume..MaxVolume.
    static bool IsValidVolume(const QString& text);
    // "auto", "null", or the name of an output that plays to a sound device (pulse, pipewire,
    // alsa, jack, sdl, openal, oss, sndio), optionally followed by '/' and a device name of the
    // forms that driver lists (ALSA: a sound device's PCM such as default, hw:0,0,
    // plughw:CARD=PCH,DEV=0; never its file or pipe plugins); at most 256 characters.
    static bool IsValidAudioOutput(const QString& text);
};
