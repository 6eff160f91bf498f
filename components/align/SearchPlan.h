#pragma once

#include <vector>

// Where auralis-align looks, in which order. The typist types behind the voice, so a sentence is
// mostly spoken shortly before the player's position: a short window there is searched first, and
// the whole window asked for only when the sentence is not found in it. Each window is searched in
// overlapping parts at once, one per core; the overlap holds a sentence that straddles two parts
// whole in one of them, and no more, as every second of it is searched twice. Pure; any thread.
namespace SearchPlan {

// The first window: this far before and after the position.
inline constexpr double NearBefore = 30;
inline constexpr double NearAfter = 3;

struct Span {
    double start = 0;
    double end = 0;

    friend bool operator==(const Span& a, const Span& b) {
        return a.start == b.start && a.end == b.end;
    }
};

// The windows to search in turn within from..to (from < to) for a sentence near the position
// near (clamped to from..to): the near window, then the whole, unless the near window is the
// whole already.
std::vector<Span> Windows(double from, double to, double near);

// How long a sentence of this many words may take to say, pauses included: slow dictation comes
// at about two words a second.
double SpokenSeconds(int words);

// window cut into count parts of equal length, each overlapping the next by overlap seconds (one
// part when it is too short to be worth cutting, or count is 1), first to last.
std::vector<Span> Parts(Span window, int count, double overlap);

} // namespace SearchPlan
