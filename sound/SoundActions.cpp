#include "SoundActions.h"

#include "Addresses.h"
#include "MediaPlayerControl.h"

#include <algorithm>
#include <cmath>
#include <iterator>

SoundActions::SoundActions(MediaPlayerControl& player, QObject* parent)
    : QObject(parent), m_player(player), m_loops(player, this), m_skipper(player, this) {
    connect(&m_loops, &LoopControl::Changed, this, &SoundActions::LoopChanged);
    m_options = SoundOptions::Load();
    m_player.SetAudioFilters(Clarity::AudioFilters(m_options.clarity));
    m_skipper.SetEnabled(m_options.skipPauses);
}

void SoundActions::SetOptions(const SoundOptions& options) {
    if (options == m_options)
        return;
    Apply(options);
    if (!m_options.Save())
        Q_EMIT Notice(tr("Cannot store the sound settings"));
}

void SoundActions::Apply(const SoundOptions& options) {
    const SoundOptions old = std::exchange(m_options, options);
    if (options.clarity != old.clarity)
        m_player.SetAudioFilters(Clarity::AudioFilters(options.clarity));
    if (options.phrasePause != old.phrasePause)
        FindPhrases();
    m_skipper.SetEnabled(options.skipPauses);
    Q_EMIT OptionsChanged();
}

void SoundActions::ToggleSpeechBand() {
    Toggle(&ClaritySwitches::speechBand, tr("Speech band on"), tr("Speech band off"));
}

void SoundActions::ToggleNoiseReduction() {
    Toggle(&ClaritySwitches::noiseReduction, tr("Noise reduction on"),
           tr("Noise reduction off"));
}

void SoundActions::ToggleLevelVoices() {
    Toggle(&ClaritySwitches::levelVoices, tr("Level voices on"), tr("Level voices off"));
}

void SoundActions::Toggle(bool ClaritySwitches::*filter, const QString& on, const QString& off) {
    SoundOptions options = m_options;
    options.clarity.*filter = !(options.clarity.*filter);
    SetOptions(options);
    Q_EMIT Notice(options.clarity.*filter ? on : off);
}

void SoundActions::NextBoost() {
    SoundOptions options = m_options;
    const auto next = std::upper_bound(std::begin(BoostSteps), std::end(BoostSteps),
                                       options.clarity.boostPercent);
    options.clarity.boostPercent = next == std::end(BoostSteps) ? BoostSteps[0] : *next;
    SetOptions(options);
    Q_EMIT Notice(tr("Volume boost %1%").arg(options.clarity.boostPercent));
}

void SoundActions::SetChannel(ClaritySwitches::Channel channel) {
    SoundOptions options = m_options;
    options.clarity.channel = channel;
    SetOptions(options);
    switch (channel) {
    case ClaritySwitches::Channel::Both:
        Q_EMIT Notice(tr("Both channels"));
        return;
    case ClaritySwitches::Channel::Left:
        Q_EMIT Notice(tr("Left channel only"));
        return;
    case ClaritySwitches::Channel::Right:
        Q_EMIT Notice(tr("Right channel only"));
        return;
    case ClaritySwitches::Channel::Mono:
        Q_EMIT Notice(tr("Channels mixed to mono"));
        return;
    }
}

void SoundActions::ToggleSkipPauses() {
    SoundOptions options = m_options;
    options.skipPauses = !options.skipPauses;
    SetOptions(options);
    Q_EMIT Notice(options.skipPauses ? tr("Skipping pauses") : tr("Pauses played in full"));
}

void SoundActions::LoopLast() {
    const bool wasLooping = m_loops.CurrentMode() == LoopControl::Mode::LastSeconds;
    if (!m_loops.LoopLast(m_options.loopSeconds)) {
        Q_EMIT Notice(tr("Nothing to loop: no file is loaded"));
        return;
    }
    Q_EMIT Notice(wasLooping                    ? tr("Loop off")
                  : m_options.loopSeconds == 1 ? tr("Looping the last second")
                                               : tr("Looping the last %1 seconds")
                                                     .arg(m_options.loopSeconds));
}

void SoundActions::MarkA() {
    m_loops.MarkA();
    if (const auto a = m_loops.MarkedA())
        Q_EMIT Notice(tr("A marked at %1").arg(TimeText(*a)));
    else
        Q_EMIT Notice(tr("Loop off"));
}

void SoundActions::MarkB() {
    const bool wasLooping = m_loops.CurrentMode() == LoopControl::Mode::AToB;
    if (!m_loops.MarkB()) {
        Q_EMIT Notice(m_loops.MarkedA() ? tr("B must be away from A") : tr("Mark A first"));
        return;
    }
    if (wasLooping) {
        Q_EMIT Notice(tr("Loop off"));
        return;
    }
    const LoopControl::Span span = *m_loops.ShadedSpan();
    Q_EMIT Notice(tr("Looping %1 to %2").arg(TimeText(span.start), TimeText(span.end)));
}

QStringList SoundActions::SwitchesOn() const {
    const ClaritySwitches& clarity = m_options.clarity;
    QStringList on;
    if (clarity.speechBand)
        on << tr("Speech band");
    if (clarity.noiseReduction)
        on << tr("Noise reduction");
    if (clarity.levelVoices)
        on << tr("Level voices");
    if (clarity.boostPercent > ClaritySwitches::MinBoostPercent)
        on << tr("Boost %1 %").arg(clarity.boostPercent);
    switch (clarity.channel) {
    case ClaritySwitches::Channel::Both:
        break;
    case ClaritySwitches::Channel::Left:
        on << tr("Left only");
        break;
    case ClaritySwitches::Channel::Right:
        on << tr("Right only");
        break;
    case ClaritySwitches::Channel::Mono:
        on << tr("Mono");
        break;
    }
    if (m_options.skipPauses)
        on << tr("Skipping pauses");
    return on;
}

void SoundActions::LoopOff() {
    m_loops.LoopOff();
    Q_EMIT Notice(tr("Loop off"));
}

void SoundActions::SetPeaks(const std::vector<qint16>& mins, const std::vector<qint16>& maxs,
                            double secondsPerBucket) {
    m_mins = mins;
    m_maxs = maxs;
    m_secondsPerBucket = secondsPerBucket;
    FindPhrases();
}

void SoundActions::FindPhrases() {
    m_phrases = PhraseMap::Find(m_mins, m_maxs, m_secondsPerBucket, m_options.phrasePause);
    m_skipper.SetPhrases(m_phrases);
}

bool SoundActions::HavePhrases() {
    if (!m_mins.empty())
        return true;
    const QString name = m_player.FileName();
    if (name.isEmpty())
        return false;
    if (Addresses::IsWebAddress(name)) {
        Q_EMIT Notice(tr("A stream has no phrases: its waveform is not read"));
        return false;
    }
    Q_EMIT PeaksWanted();
    Q_EMIT Notice(tr("The phrases are not known yet: the waveform is being read"));
    return false;
}

void SoundActions::NextPhrase() {
    if (!HavePhrases())
        return;
    const auto next = m_phrases.Next(m_player.CurrentPosition());
    if (!next) {
        Q_EMIT Notice(tr("No further phrase"));
        return;
    }
    m_player.SetCurrentPosition(*next);
}

void SoundActions::PreviousPhrase() {
    if (HavePhrases())
        m_player.SetCurrentPosition(m_phrases.Previous(m_player.CurrentPosition()));
}

void SoundActions::GoTo(const TimeEntry::Target& target) {
    m_player.SetCurrentPosition(
        TimeEntry::Resolve(target, m_player.CurrentPosition(), m_player.Duration()));
}

QString SoundActions::TimeText(double seconds) const {
    const auto tenths = static_cast<qint64>(std::llround(seconds * 10));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}
