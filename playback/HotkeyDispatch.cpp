#include "HotkeyDispatch.h"

#include "mod_MultimediaFunctions.h"

namespace HotkeyDispatch {

void RunHotkey(qint32 virtualKey, MediaPlayerControl& player, qint32 RewindSeconds,
               qint32 FastForwardSeconds) {
    using namespace mod_MultimediaFunctions;
    switch (virtualKey) {
    case VK_PAUSE:
    case VK_F7:
        TogglePlayPause(player);
        break;
    case VK_F9:
        GoToBeginning(player);
        break;
    case VK_F10:
        RewindPlayback(player, RewindSeconds);
        break;
    case VK_F11:
        FastForwardPlayback(player, FastForwardSeconds);
        break;
    case VK_F12:
        GoToEnd(player);
        break;
    default:
        break;
    }
}

} // namespace HotkeyDispatch
