#pragma once

#include "SettingsSchema.h"

#include "PlayerSettings.h"

#include <QString>

// The player's own settings, kept in the program's settings store: the volume and the audio
// output, rows Volume and AudioOutput of the settings schema (names, defaults, valid ranges), and
// whether the graphics card may decode the picture (row VideoHardwareDecoding, set elsewhere and
// read here only; it takes effect when the engine starts); a stored value that is not valid reads
// back as its default.
struct PlayerOptions {
    static inline const QString VolumeKey = PlayerSettings::Volume.name.toString();
    static constexpr int MinVolume = PlayerSettings::Volume.min;
    static constexpr int MaxVolume = PlayerSettings::Volume.max;
    static constexpr int DefaultVolume = PlayerSettings::Volume.defaultValue;

    // "auto" lets the engine pick a working output, "null" plays with no sound device, any other
    // value is an output of the engine's list, "driver" or "driver/device".
    static inline const QString AudioOutputKey = PlayerSettings::AudioOutput.name.toString();
    static inline const QString AutoOutput = QStringLiteral("auto");
    static inline const QString NullOutput = QStringLiteral("null");

    int volume = DefaultVolume;
    QString audioOutput = AutoOutput;
    // libmpv's "auto-safe" hardware decoding when true, none at all when false.
    bool hardwareDecoding = false;

    // Reads the values from the store, each falling back to its default when missing or not valid.
    static PlayerOptions Load();
    // Writes the volume and the audio output in one write of the store: both or, when false is
    // returned, neither.
    bool Save() const;

    // "auto", "null", or the name of an output that plays to a sound device (pulse, pipewire,
    // alsa, jack, sdl, openal, oss, sndio), optionally followed by '/' and a device name of the
    // forms that driver lists (ALSA: a sound device's PCM such as default, hw:0,0,
    // plughw:CARD=PCH,DEV=0; never its file or pipe plugins); at most 256 characters.
    static bool IsValidAudioOutput(const QString& text);
};
