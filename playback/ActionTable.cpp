#include "ActionTable.h"

#include "MediaPlayerControl.h"
#include "PlayRate.h"
#include "mod_MultimediaFunctions.h"

#include <algorithm>
#include <utility>

ActionTable::ActionTable(Context context) : context_(std::move(context)) {}

QStringList ActionTable::Ids() {
    return {PlayPause, Play, Pause, Rewind, FastForward, Beginning, End, Faster, Slower};
}

bool ActionTable::Run(const QString& id) {
    using namespace mod_MultimediaFunctions;
    MediaPlayerControl& player = context_.player;
    const bool loaded = !player.FileName().isEmpty();
    if (id == PlayPause)
        TogglePlayPause(player);
    else if (id == Play) {
        if (loaded && player.PlayState() != MediaPlayerControl::Playing)
            player.Play();
    } else if (id == Pause) {
        if (loaded && player.PlayState() == MediaPlayerControl::Playing)
            player.Pause();
    } else if (id == Rewind)
        RewindPlayback(player, context_.rewindSeconds());
    else if (id == FastForward)
        FastForwardPlayback(player, context_.fastForwardSeconds());
    else if (id == Beginning)
        GoToBeginning(player);
    else if (id == End)
        GoToEnd(player);
    else if (id == Faster)
        context_.stepPlayRate(PlayRate::Increment);
    else if (id == Slower)
        context_.stepPlayRate(PlayRate::Decrement);
    else
        return false;
    return true;
}

void ActionTable::StepBack(double seconds) {
    MediaPlayerControl& player = context_.player;
    if (seconds > 0)
        player.SetCurrentPosition(std::max(0.0, player.CurrentPosition() - seconds));
}
