#include "PositionWatch.h"

#include "MediaPlayerControl.h"

#include <utility>

PositionWatch::PositionWatch(MediaPlayerControl& player, std::function<void()> check,
                             QObject* parent)
    : QObject(parent), m_player(player) {
    m_timer.setInterval(IntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, std::move(check));
    connect(&m_player, &MediaPlayerControl::PlayStateChanged, this, &PositionWatch::Update);
}

void PositionWatch::SetWanted(bool wanted) {
    m_wanted = wanted;
    Update();
}

void PositionWatch::Update() {
    if (m_wanted && m_player.PlayState() == MediaPlayerControl::Playing)
        m_timer.start();
    else
        m_timer.stop();
}
