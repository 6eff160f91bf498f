#pragma once

#include <QtGlobal>

class MediaPlayerControl;

// The transport: each routine reads what it needs from the player at the moment it runs and
// keeps no state. None checks whether a file is loaded, but TogglePlayPause.
namespace mod_MultimediaFunctions {

// Pauses while playing, otherwise plays; nothing when no file is loaded.
void TogglePlayPause(MediaPlayerControl& player);
// Back by RewindSeconds, not before 0.
void RewindPlayback(MediaPlayerControl& player, qint32 RewindSeconds);
// Forward by FastForwardSeconds, not past the duration; by all of it while the duration is not
// known (0: a live stream, or a file whose length is not read yet).
void FastForwardPlayback(MediaPlayerControl& player, qint32 FastForwardSeconds);
void GoToBeginning(MediaPlayerControl& player);
// To the duration; false, and nothing done, while the duration is not known.
bool GoToEnd(MediaPlayerControl& player);

} // namespace mod_MultimediaFunctions
