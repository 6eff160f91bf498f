#pragma once

#include <QString>
#include <functional>

class ActionTable;
class MediaPlayerControl;

// What the desktop's media controls work on. The player is read for state and written only to
// seek to a position; every other command runs through the action table. The rate list belongs
// to the main window: rateText reads its current text, chooseRate selects one of PlayRate::Items
// (the list's own change signal then sends the rate to the player). raise brings the main window
// to the front. open opens a file name or web address through the opening routine. All are called on the GUI thread and must outlive the service.
struct MprisContext {
    MediaPlayerControl& player;
    ActionTable& actions;
    std::function<QString()> rateText;
    std::function<void(const QString& text)> chooseRate;
    std::function<void()> raise;
    std::function<void(const QString& name)> open;
};
