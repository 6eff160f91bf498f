#pragma once

#include "PedalOptions.h"

#include <QObject>
#include <array>
#include <optional>

class ActionTable;
class FootPedalSource;
class QTimer;

// The program's side of the foot pedal: turns presses and releases into actions of the action
// table, as PedalOptions map them. Play while held plays on the press and pauses on the release,
// then steps back by the backstep; the table's jumps (rewind, fast forward) run on the press and
// again every repeat interval while the pedal is held; any other action runs once per press.
// Lives on the GUI thread; the actions run from the source's signals.
class PedalActions : public QObject {
    Q_OBJECT

public:
    // Acts on source's presses with options read from the settings store. Both must outlive this.
    PedalActions(FootPedalSource& source, ActionTable& actions, QObject* parent = nullptr);

    // Uses these options from the next press on; held pedals are released first (a playing
    // play-while-held pedal pauses).
    void SetOptions(const PedalOptions& options);
    // While disabled (the Foot Pedal dialog learning a pedal) presses do nothing; disabling
    // releases held pedals as SetOptions does.
    void SetEnabled(bool enabled);

private:
    void Press(Pedal pedal);
    void Release(Pedal pedal);
    void ReleaseAll();
    void Repeat(Pedal pedal);

    ActionTable& actions_;
    PedalOptions options_;
    bool enabled_ = true;
    // The action each held pedal started; its release finishes that one even if the options have
    // changed meanwhile.
    std::array<std::optional<QString>, PedalCount> held_{};
    // Object names tmrRepeatLeft, tmrRepeatMiddle, tmrRepeatRight.
    std::array<QTimer*, PedalCount> repeat_{};
};
