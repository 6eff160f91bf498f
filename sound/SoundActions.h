#pragma once

#include "LoopControl.h"
#include "PauseSkipper.h"
#include "Phrases.h"
#include "SoundOptions.h"
#include "TimeEntry.h"

#include <QObject>
#include <QStringList>
#include <QString>
#include <vector>

class MediaPlayerControl;

// The Sound capability's workings: one function per action of the action table, the typist's
// sound settings applied to the player and stored, the loop's span for the waveform and short
// notices for the status line. SoundSupport builds one beside the player and registers its
// functions as the rows' handlers; the program hands it the waveform's peaks as they become
// known. GUI thread.
class SoundActions : public QObject {
    Q_OBJECT

public:
    // Boost steps of volume-boost, in percent; after the last it starts again at the first.
    static constexpr int BoostSteps[] = {100, 150, 200, 300};

    // Reads the stored sound settings and applies them to the player.
    explicit SoundActions(MediaPlayerControl& player, QObject* parent = nullptr);

    const SoundOptions& Options() const { return m_options; }
    // The switches that change what is heard, those that are on, in a few words each for the
    // status line ("Speech band", "Boost 150 %", "Left only", ...); empty when all are off.
    QStringList SwitchesOn() const;
    // Applies the options at once (also while playing) and stores them; a failure to store is
    // told through Notice.
    void SetOptions(const SoundOptions& options);

    // speech-band, noise-reduction, level-voices: each switches its filter on or off.
    void ToggleSpeechBand();
    void ToggleNoiseReduction();
    void ToggleLevelVoices();
    // volume-boost: the next of BoostSteps.
    void NextBoost();
    // channel-both, channel-left, channel-right, channel-mono.
    void SetChannel(ClaritySwitches::Channel channel);
    // skip-pauses: switches skipping pauses while playing on or off.
    void ToggleSkipPauses();

    // loop-last (for the stored number of seconds), mark-a, mark-b, loop-off.
    void LoopLast();
    void MarkA();
    void MarkB();
    void LoopOff();
    const LoopControl& Loops() const { return m_loops; }

    // The waveform's peaks of the file now loaded (see PhraseMap::Find); empty vectors when none
    // are known (another file loaded). The phrases are found again from them when the phrase
    // pause changes.
    void SetPeaks(const std::vector<qint16>& mins, const std::vector<qint16>& maxs,
                  double secondsPerBucket);
    // next-phrase, previous-phrase. Without peaks they ask for them through PeaksWanted and say
    // so; the typist presses again once the waveform has them. A stream has none (they say so),
    // and with nothing loaded they do nothing.
    void NextPhrase();
    void PreviousPhrase();

    // Go to Time's target, within the file.
    void GoTo(const TimeEntry::Target& target);

Q_SIGNALS:
    // A short text for the status line: what an action did, or why it did nothing.
    void Notice(const QString& text);
    // The options changed (by SetOptions or an action): menus' checks and the dialog follow.
    void OptionsChanged();
    // The loop's span or mark changed: the waveform shades LoopControl::ShadedSpan().
    void LoopChanged();
    // Phrases were asked for and no peaks are known: the waveform's peaks are wanted.
    void PeaksWanted();

private:
    void Apply(const SoundOptions& options);
    // Switches one clarity filter and tells which way.
    void Toggle(bool ClaritySwitches::*filter, const QString& on, const QString& off);
    void FindPhrases();
    bool HavePhrases();
    QString TimeText(double seconds) const;

    MediaPlayerControl& m_player;
    SoundOptions m_options;
    LoopControl m_loops;
    PauseSkipper m_skipper;
    std::vector<qint16> m_mins;
    std::vector<qint16> m_maxs;
    double m_secondsPerBucket = 0;
    PhraseMap m_phrases;
};
