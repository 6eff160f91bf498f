#pragma once

#include "ActionTable.h"
#include "TransportActions.h"

#include <functional>
#include <optional>
#include <utility>

// An action table with the transport's actions registered as the program wires them, for the
// tests of the sources that run them: amounts of 4 s, no timestamps, notices dropped, rate steps
// to stepPlayRate.
struct TransportTable {
    ActionTable actions;

    explicit TransportTable(MediaPlayerControl& player,
                            std::function<void(const QString&)> stepPlayRate = [](const QString&) {})
        : actions(player) {
        TransportActions::Register(actions, {player, [] { return 4; }, [] { return 4; },
                                             std::move(stepPlayRate),
                                             [](double) { return QString(); },
                                             [](const QString&) { return std::optional<double>(); },
                                             [](const QString&) {}});
    }
};
