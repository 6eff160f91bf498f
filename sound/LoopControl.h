#pragma once

#include "PositionWatch.h"

#include <QObject>
#include <optional>

class MediaPlayerControl;

// The stretch of the recording played again and again: the last N seconds, or from a mark A to
// a mark B. While a loop runs, playback that passes its end goes back to its start (checked every
// PositionWatch::IntervalMs while playing, so it overshoots by at most that much times the rate),
// and playback that ends at the file's end starts the loop again. A jump that lands outside the
// loop (a key, the position bar, a timestamp) ends it, as does loading another file. GUI thread.
class LoopControl : public QObject {
    Q_OBJECT

public:
    enum class Mode { Off, LastSeconds, MarkedA, AToB };
    struct Span {
        double start = 0;
        double end = 0;
    };

    explicit LoopControl(MediaPlayerControl& player, QObject* parent = nullptr);

    Mode CurrentMode() const { return m_mode; }
    // The span to shade in the waveform: the running loop's; nothing while none runs (a mark A
    // alone has no span yet).
    std::optional<Span> ShadedSpan() const;
    // The mark A while waiting for B.
    std::optional<double> MarkedA() const;

    // loop-last: plays from the position less seconds (at least 0) to the position, again and
    // again. Pressed while it runs, it ends and playback goes on from the loop's end. Replaces an
    // A-B loop or mark. False with nothing changed when nothing is loaded.
    bool LoopLast(double seconds);
    // mark-a: marks A at the position (again, while only A is marked; a loop of the last seconds
    // ends). mark-b: with A marked,
    // marks B at the position and starts the A-B loop (from A; the marks are put in order); false
    // with nothing changed when no A is marked or B would stand where A does. Either, pressed
    // while the A-B loop runs, clears it: the third press.
    void MarkA();
    bool MarkB();
    // loop-off: ends any loop or mark; the position stays.
    void LoopOff();

    // Seeks back to the loop's start when the position has passed its end. PositionWatch calls
    // it while a loop plays; tests call it directly.
    void Check();

Q_SIGNALS:
    // The mode, the span or the mark A changed.
    void Changed();

private:
    void Start(Mode mode, double start, double end);
    void SetMode(Mode mode);
    void PositionJumped(double newPosition);
    void PlaybackEnded();

    MediaPlayerControl& m_player;
    PositionWatch m_watch;
    Mode m_mode = Mode::Off;
    Span m_span;
    double m_markA = 0;
};
