#include "PauseSkipper.h"

#include "MediaPlayerControl.h"

PauseSkipper::PauseSkipper(MediaPlayerControl& player, QObject* parent)
    : QObject(parent), m_player(player), m_watch(player, [this] { Check(); }, this) {}

void PauseSkipper::SetPhrases(const PhraseMap& phrases) {
    m_phrases = phrases;
}

void PauseSkipper::SetEnabled(bool enabled) {
    m_enabled = enabled;
    m_watch.SetWanted(enabled);
}

void PauseSkipper::Check() {
    if (!m_enabled)
        return;
    const double position = m_player.CurrentPosition();
    const auto pause = m_phrases.PauseAt(position);
    if (!pause || pause->end - pause->start <= KeptPause)
        return;
    const double resume = pause->end - KeptPause / 2;
    if (position >= pause->start + KeptPause / 2 && position < resume)
        m_player.SetCurrentPosition(resume);
}
