#pragma once

#include "ActionTable.h"
#include "FootPedalSource.h"

#include <QString>
#include <QStringList>
#include <array>

// What the foot pedal does, kept in the program's settings store (mod_RegistryAPI). Keys,
// defaults and valid ranges are declared here side by side; a stored value that is not valid
// reads back as its default.
struct PedalOptions {
    // What pressing one pedal does: an action id of the action table (the table's jumps repeat
    // while the pedal is held), or one of the pedal's own two: nothing, or play while held, which
    // pauses on release.
    static inline const QString None = QStringLiteral("none");
    static inline const QString PlayWhileHeld = QStringLiteral("play-while-held");

    // Where the action id of each pedal is stored.
    static inline const QString LeftKey = QStringLiteral("Foot Pedal Left");
    static inline const QString MiddleKey = QStringLiteral("Foot Pedal Middle");
    static inline const QString RightKey = QStringLiteral("Foot Pedal Right");
    // Milliseconds between repeats of a held rewind or fast-forward pedal.
    static inline const QString RepeatKey = QStringLiteral("Foot Pedal Repeat");
    static constexpr int MinRepeatMs = 100;
    static constexpr int MaxRepeatMs = 5000;
    static constexpr int DefaultRepeatMs = 500;
    // Seconds to go back when a play-while-held pedal is released; 0 = stay.
    static inline const QString BackstepKey = QStringLiteral("Foot Pedal Backstep");
    static constexpr double MaxBackstepSeconds = 10;
    // An evdev stream to read as well, by absolute path (an event device, a FIFO, a file of
    // recorded events); empty = none.
    static inline const QString DeviceKey = QStringLiteral("Foot Pedal Device");

    std::array<QString, PedalCount> actions{ActionTable::Rewind, PlayWhileHeld,
                                            ActionTable::FastForward};
    int repeatMs = DefaultRepeatMs;
    double backstepSeconds = 0;
    QString devicePath;

    QString& ActionOf(Pedal pedal) { return actions[static_cast<std::size_t>(pedal)]; }
    const QString& ActionOf(Pedal pedal) const { return actions[static_cast<std::size_t>(pedal)]; }

    // Reads every value from the store, each falling back to its default when missing or not
    // valid.
    static PedalOptions Load();
    // Writes every value; false when the store could not be written.
    bool Save() const;

    // Every action id a pedal can have, in the order the Foot Pedal dialog offers them: the
    // pedal's own two, then the action table's.
    static QStringList Actions();
};
