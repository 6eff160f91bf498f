/*
 * Looks a Windows key code up in one switch, two codes sharing play-pause; the empty id for other
 * codes is one that ActionTable's Run answers with false.
 */
#include "HotkeyDispatch.h"

#include "ActionTable.h"
#include "VirtualKeys.h"

namespace HotkeyDispatch {

QString ActionFor(qint32 virtualKey) {
    using namespace VirtualKeys;
    switch (virtualKey) {
    case VK_PAUSE:
    case VK_F7:
        return ActionTable::PlayPause;
    case VK_F9:
        return ActionTable::Beginning;
    case VK_F10:
        return ActionTable::Rewind;
    case VK_F11:
        return ActionTable::FastForward;
    case VK_F12:
        return ActionTable::End;
    default:
        return {};
    }
}

} // namespace HotkeyDispatch
