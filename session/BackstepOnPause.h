#pragma once

#include <QObject>
#include <functional>

class ActionTable;
class MediaPlayerControl;

// Steps playback back by the backstep whenever it goes from playing to paused, however it was
// paused (a key, a menu, the player's own button, the pedal), so that the typist hears the last
// words again. The step is taken at once, not on the next play: the player's own play button
// starts playing without the program's say, and the position shown (and kept for resuming) is
// then already where playback will go on; SteppedBack tells where it stood before. Stopping and
// reaching the end do not step back. GUI thread.
class BackstepOnPause : public QObject {
    Q_OBJECT

public:
    // seconds is read at each pause. player and actions must outlive this object.
    BackstepOnPause(MediaPlayerControl& player, ActionTable& actions,
                    std::function<double()> seconds, QObject* parent = nullptr);

Q_SIGNALS:
    // Playback was paused at from and now starts again at to.
    void SteppedBack(double from, double to);

private:
    void PlayStateChanged(qint32 state);

    MediaPlayerControl& player_;
    ActionTable& actions_;
    std::function<double()> seconds_;
    qint32 state_;
};
