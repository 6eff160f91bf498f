/*
 * Moves or toggles the player from its current state, treating a duration of 0 or less as unknown.
 */
#include "mod_MultimediaFunctions.h"

#include "MediaPlayerControl.h"

namespace mod_MultimediaFunctions {

void TogglePlayPause(MediaPlayerControl& player) {
    if (player.FileName().isEmpty())
        return;
    // Any state other than Playing, paused or stopped alike, leads to Play.
    if (player.PlayState() == MediaPlayerControl::Playing)
        player.Pause();
    else
        player.Play();
}

void RewindPlayback(MediaPlayerControl& player, qint32 RewindSeconds) {
    // At 3 s, a rewind of 5 would give -2, so the position becomes 0.
    if (player.CurrentPosition() - RewindSeconds >= 0)
        player.SetCurrentPosition(player.CurrentPosition() - RewindSeconds);
    else
        player.SetCurrentPosition(0);
}

void FastForwardPlayback(MediaPlayerControl& player, qint32 FastForwardSeconds) {
    // Unknown duration is tested first; otherwise a duration of 0 would send the position back to
    // the start. With a duration of 60, 58 + 5 exceeds it and lands on 60.
    if (player.Duration() <= 0 ||
        player.Duration() >= player.CurrentPosition() + FastForwardSeconds)
        player.SetCurrentPosition(player.CurrentPosition() + FastForwardSeconds);
    else
        player.SetCurrentPosition(player.Duration());
}

void GoToBeginning(MediaPlayerControl& player) {
    player.SetCurrentPosition(0);
}

bool GoToEnd(MediaPlayerControl& player) {
    if (player.Duration() <= 0)
        return false;
    player.SetCurrentPosition(player.Duration());
    return true;
}

} // namespace mod_MultimediaFunctions
