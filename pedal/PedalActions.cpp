/*
 * Turns the pedal source's signals into runs of table actions. Press records the pedal's action in
 * held_ and starts it, a timer for each pedal runs a jump again through Repeat, and Release clears
 * the record, stops the timer and ends playback where that is due. New options and disabling both
 * go through ReleaseAll first, so no pedal stays held across them.
 */
#include "PedalActions.h"

#include "ActionTable.h"
#include "FootPedalSource.h"

#include <QTimer>
#include <algorithm>

namespace {

std::size_t Index(Pedal pedal) {
    return static_cast<std::size_t>(pedal);
}

} // namespace

PedalActions::PedalActions(FootPedalSource& source, ActionTable& actions, QObject* parent)
    : QObject(parent), actions_(actions), options_(PedalOptions::Load()) {
    static const std::array<QString, PedalCount> timerNames{QStringLiteral("tmrRepeatLeft"),
                                                            QStringLiteral("tmrRepeatMiddle"),
                                                            QStringLiteral("tmrRepeatRight")};
    for (int i = 0; i < PedalCount; ++i) {
        const auto pedal = static_cast<Pedal>(i);
        QTimer*& timer = repeat_[Index(pedal)];
        timer = new QTimer(this);
        timer->setObjectName(timerNames[Index(pedal)]);
        connect(timer, &QTimer::timeout, this, [this, pedal] { Repeat(pedal); });
    }
    connect(&source, &FootPedalSource::PedalPressed, this, &PedalActions::Press);
    connect(&source, &FootPedalSource::PedalReleased, this, &PedalActions::Release);
}

void PedalActions::SetOptions(const PedalOptions& options) {
    // Must come before the assignment, so that the step back uses the backstep in force while the
    // pedal was held.
    ReleaseAll();
    options_ = options;
}

void PedalActions::SetEnabled(bool enabled) {
    if (!enabled)
        ReleaseAll();
    enabled_ = enabled;
}

void PedalActions::Press(Pedal pedal) {
    // A second press without a release between is dropped, so the action does not start twice.
    if (!enabled_ || held_[Index(pedal)])
        return;
    const QString action = options_.ActionOf(pedal);
    // Recorded before anything runs, since Repeat takes the action from here.
    held_[Index(pedal)] = action;
    if (action == PedalOptions::PlayWhileHeld)
        actions_.Run(ActionTable::Play);
    else if (ActionTable::RepeatsWhileHeld(action)) {
        // The timer first fires after a full interval, so the direct call supplies the run at the
        // press: with 200 ms, runs come at about 0, 200 and 400 ms.
        repeat_[Index(pedal)]->start(options_.repeatMs);
        Repeat(pedal);
    } else if (action != PedalOptions::None)
        actions_.Run(action);
}

void PedalActions::Release(Pedal pedal) {
    // Empty for a pedal not held, which differs from PlayWhileHeld, so such a release runs
    // nothing; ReleaseAll relies on this.
    const std::optional<QString> action = held_[Index(pedal)];
    // Cleared before the search below, or this pedal would count as still playing.
    held_[Index(pedal)].reset();
    repeat_[Index(pedal)]->stop();
    // Playback goes on while another play-while-held pedal is down.
    const bool stillPlaying =
        std::find(held_.cbegin(), held_.cend(), PedalOptions::PlayWhileHeld) != held_.cend();
    if (action != PedalOptions::PlayWhileHeld || stillPlaying)
        return;
    actions_.Run(ActionTable::Pause);
    actions_.StepBack(options_.backstepSeconds);
}

void PedalActions::ReleaseAll() {
    for (int i = 0; i < PedalCount; ++i)
        Release(static_cast<Pedal>(i));
}

void PedalActions::Repeat(Pedal pedal) {
    if (const std::optional<QString>& action = held_[Index(pedal)])
        actions_.Run(*action);
}
