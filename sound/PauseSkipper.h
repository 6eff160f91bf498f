#pragma once

#include "Phrases.h"
#include "PositionWatch.h"

#include <QObject>

class MediaPlayerControl;

// "Skip pauses while playing": while on and playing, a pause of the phrase map (each at least the
// set phrase pause long) is cut to KeptPause: playback that has gone half of it into the pause
// jumps to half of it before the pause's end. Checked every PositionWatch::IntervalMs. GUI thread.
class PauseSkipper : public QObject {
    Q_OBJECT

public:
    static constexpr double KeptPause = 0.3;

    explicit PauseSkipper(MediaPlayerControl& player, QObject* parent = nullptr);

    // The pauses to cut; a map without pauses cuts nothing.
    void SetPhrases(const PhraseMap& phrases);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }

    // Jumps over the pause the position is in, past its first half of KeptPause. PositionWatch
    // calls it while on and playing; tests call it directly.
    void Check();

private:
    MediaPlayerControl& m_player;
    PositionWatch m_watch;
    PhraseMap m_phrases;
    bool m_enabled = false;
};
