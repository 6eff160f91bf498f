/*
 * Remembers the play state last reported, so that a pause is told apart by the state before it,
 * and has the action table do the step.
 */
#include "BackstepOnPause.h"

#include "ActionTable.h"
#include "MediaPlayerControl.h"

#include <utility>

BackstepOnPause::BackstepOnPause(MediaPlayerControl& player, ActionTable& actions,
                                 std::function<double()> seconds, QObject* parent)
    : QObject(parent), player_(player), actions_(actions), seconds_(std::move(seconds)),
      state_(player.PlayState()) {
    connect(&player, &MediaPlayerControl::PlayStateChanged, this,
            &BackstepOnPause::PlayStateChanged);
}

void BackstepOnPause::PlayStateChanged(qint32 state) {
    // Stored before the test, so stopped, playing, paused still finds playing as the state before
    // the pause.
    const qint32 before = std::exchange(state_, state);
    if (before != MediaPlayerControl::Playing || state != MediaPlayerControl::Paused)
        return;
    // Read before the step, since the signal needs both positions and is sent only when they
    // differ.
    const double from = player_.CurrentPosition();
    actions_.StepBack(seconds_());
    if (const double to = player_.CurrentPosition(); to != from)
        Q_EMIT SteppedBack(from, to);
}
