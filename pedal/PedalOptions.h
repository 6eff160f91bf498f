#pragma once

#include "ActionTable.h"
#include "FootPedalSource.h"
#include "PedalSettings.h"
#include "SettingsSchema.h"

#include <QString>
#include <QStringList>
#include <array>

// What the foot pedal does, kept in the program's settings store: the FootPedal rows of the
// settings schema (names, defaults, valid ranges); a stored value that is not valid reads back as
// its default.
struct PedalOptions {
    // What pressing one pedal does: an action id of the action table (the table's jumps repeat
    // while the pedal is held), or one of the pedal's own two: nothing, or play while held, which
    // pauses on release.
    static inline const QString None = QStringLiteral("none");
    static inline const QString PlayWhileHeld = QStringLiteral("play-while-held");

    // Where the left pedal's action id is stored.
    static inline const QString LeftKey = PedalSettings::FootPedalLeft.name.toString();
    // Milliseconds between repeats of a held rewind or fast-forward pedal.
    static inline const QString RepeatKey = PedalSettings::FootPedalRepeat.name.toString();
    static constexpr int MinRepeatMs = PedalSettings::FootPedalRepeat.min;
    static constexpr int MaxRepeatMs = PedalSettings::FootPedalRepeat.max;
    static constexpr int DefaultRepeatMs = PedalSettings::FootPedalRepeat.defaultValue;
    // Seconds to go back when a play-while-held pedal is released; 0 = stay.
    static inline const QString BackstepKey = PedalSettings::FootPedalBackstep.name.toString();
    static constexpr double MaxBackstepSeconds = PedalSettings::FootPedalBackstep.max;
    // An evdev stream to read as well, by absolute path (an event device, a FIFO, a file of
    // recorded events); empty = none.
    static inline const QString DeviceKey = PedalSettings::FootPedalDevice.name.toString();

    std::array<QString, PedalCount> actions{PedalSettings::FootPedalLeft.defaultText.toString(),
                                            PedalSettings::FootPedalMiddle.defaultText.toString(),
                                            PedalSettings::FootPedalRight.defaultText.toString()};
    int repeatMs = DefaultRepeatMs;
    double backstepSeconds = PedalSettings::FootPedalBackstep.defaultValue;
    QString devicePath;

    QString& ActionOf(Pedal pedal) { return actions[static_cast<std::size_t>(pedal)]; }
    const QString& ActionOf(Pedal pedal) const { return actions[static_cast<std::size_t>(pedal)]; }

    // Reads every value from the store, each falling back to its default when missing or not
    // valid.
    static PedalOptions Load();
    // Writes every value in one write of the store: all or, when false is returned, none.
    bool Save() const;

    // Every action id a pedal can have, in the order the Foot Pedal dialog offers them: the
    // pedal's own two, then the action table's.
    static QStringList Actions();
};
