#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class MediaPlayerControl;

// Calls check every few hundredths of a second while the player plays and the owner wants it
// (SetWanted): the player sends no report as the position moves, only after jumps. GUI thread.
class PositionWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int IntervalMs = 20;

    PositionWatch(MediaPlayerControl& player, std::function<void()> check,
                  QObject* parent = nullptr);

    void SetWanted(bool wanted);
    // Running now: wanted and the player playing. Tests fire the check by hand instead.
    bool IsRunning() const { return m_timer.isActive(); }

private:
    void Update();

    MediaPlayerControl& m_player;
    QTimer m_timer;
    bool m_wanted = false;
};
