#pragma once

#include "SoundActions.h"

#include <QObject>
#include <QPointer>

class ActionTable;
class MediaPlayerControl;
class QWidget;
class frmSound;

// The Sound capability as the program wires it: the switches, channels, loops and phrases
// registered as the action table's handlers (the switches and channels with their state, for
// checkable menu items), Go to Time's dialog, and the Sound dialog, one at a time. The dialogs
// are parented to window. GUI thread.
class SoundSupport : public QObject {
    Q_OBJECT

public:
    // Reads the stored sound settings and applies them to player; player, actions and window
    // must outlive this.
    SoundSupport(MediaPlayerControl& player, ActionTable& actions, QWidget* window);

    SoundActions& Sound() { return sound_; }

    // Features > Sound...: the dialog, or the one shown already brought forward.
    void ShowDialog();

private:
    void Register(ActionTable& actions);
    // A small dialog each time; the focus goes back to the program the typist was typing in.
    void ShowGoToTime();

    SoundActions sound_;
    QWidget* window_;
    QPointer<frmSound> dialog_;
};
