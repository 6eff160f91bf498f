#include "BackstepOnPause.h"

#include "ActionTable.h"
#include "MediaPlayerControl.h"

#include <utility>

BackstepOnPause::BackstepOnPause(MediaPlayerControl& player, ActionTable& actions,
                                 std::function<double()> seconds, QObject* parent)
    : QObject(parent), actions_(actions), seconds_(std::move(seconds)), state_(player.PlayState()) {
    connect(&player, &MediaPlayerControl::PlayStateChanged, this,
            &BackstepOnPause::PlayStateChanged);
}

void BackstepOnPause::PlayStateChanged(qint32 state) {
    const qint32 before = std::exchange(state_, state);
    if (before == MediaPlayerControl::Playing && state == MediaPlayerControl::Paused)
        actions_.StepBack(seconds_());
}
