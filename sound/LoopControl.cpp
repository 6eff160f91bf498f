/*
 * Repeats a stretch of the recording by seeking the player back to the stretch's start. Start sets
 * the span and the mode, and SetMode keeps the watch wanted only while a span loops; the watch
 * calls Check, which makes the jump. A seek out of the span or a change of the open state ends the
 * loop, while the end of the stream starts it again.
 */
#include "LoopControl.h"

#include "MediaPlayerControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks closer than this are one point: no loop between them.
constexpr double MinSpan = 0.1;
// Our own seeks land on the span's start; the engine may report a hair before it.
constexpr double LandingTolerance = 0.05;

} // namespace

LoopControl::LoopControl(MediaPlayerControl& player, QObject* parent)
    : QObject(parent), m_player(player), m_watch(player, [this] { Check(); }, this) {
    connect(&m_player, &MediaPlayerControl::PositionChanged, this,
            [this](double, double newPosition) { PositionJumped(newPosition); });
    connect(&m_player, &MediaPlayerControl::EndOfStream, this, &LoopControl::PlaybackEnded);
    connect(&m_player, &MediaPlayerControl::OpenStateChanged, this, &LoopControl::LoopOff);
}

std::optional<LoopControl::Span> LoopControl::ShadedSpan() const {
    if (m_mode == Mode::LastSeconds || m_mode == Mode::AToB)
        return m_span;
    return std::nullopt;
}

std::optional<double> LoopControl::MarkedA() const {
    if (m_mode == Mode::MarkedA)
        return m_markA;
    return std::nullopt;
}

// At 50 s, a call with 5 loops 45 to 50; at 3 s it loops 0 to 3. A second call ends the loop and
// returns to its end, where the typist was.
bool LoopControl::LoopLast(double seconds) {
    if (m_mode == Mode::LastSeconds) {
        const double end = m_span.end;
        SetMode(Mode::Off);
        m_player.SetCurrentPosition(end);
        return true;
    }
    if (m_player.Duration() <= 0)
        return false;
    const double position = m_player.CurrentPosition();
    Start(Mode::LastSeconds, std::max(0.0, position - seconds), position);
    return true;
}

void LoopControl::MarkA() {
    if (m_mode == Mode::AToB) {
        SetMode(Mode::Off);
        return;
    }
    m_markA = m_player.CurrentPosition();
    SetMode(Mode::MarkedA);
}

bool LoopControl::MarkB() {
    if (m_mode == Mode::AToB) {
        SetMode(Mode::Off);
        return true;
    }
    const double position = m_player.CurrentPosition();
    // The marks may come in either order: A at 20 and a position of 12 loop 12 to 20. A refused B
    // leaves A marked.
    if (m_mode != Mode::MarkedA || std::abs(position - m_markA) < MinSpan)
        return false;
    Start(Mode::AToB, std::min(m_markA, position), std::max(m_markA, position));
    return true;
}

void LoopControl::LoopOff() {
    SetMode(Mode::Off);
}

void LoopControl::Check() {
    if (ShadedSpan() && m_player.CurrentPosition() >= m_span.end)
        m_player.SetCurrentPosition(m_span.start);
}

void LoopControl::Start(Mode mode, double start, double end) {
    // The span is set before the mode, because SetMode emits Changed and a listener may read
    // ShadedSpan at once.
    m_span = {start, end};
    SetMode(mode);
    m_player.SetCurrentPosition(start);
}

void LoopControl::SetMode(Mode mode) {
    m_mode = mode;
    m_watch.SetWanted(ShadedSpan().has_value());
    Q_EMIT Changed();
}

void LoopControl::PositionJumped(double newPosition) {
    // With a span of 45 to 50, landing at 44.97 keeps the loop, while 44.9 or 50.2 ends it.
    if (ShadedSpan() &&
        (newPosition < m_span.start - LandingTolerance || newPosition > m_span.end))
        SetMode(Mode::Off);
}

void LoopControl::PlaybackEnded() {
    if (!ShadedSpan())
        return;
    // A span that reaches the end of the file can run out before Check sees it; playback has then
    // ended, so the seek alone would not resume it.
    m_player.SetCurrentPosition(m_span.start);
    m_player.Play();
}
