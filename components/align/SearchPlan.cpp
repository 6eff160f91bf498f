/*
 * Works out the time spans of a search by arithmetic alone: the windows to try, the seconds a
 * sentence can last, and the overlapping parts of a window.
 */
#include "SearchPlan.h"

#include <algorithm>

namespace SearchPlan {

std::vector<Span> Windows(double from, double to, double near) {
    near = std::clamp(near, from, to);
    const Span nearby{std::max(from, near - NearBefore), std::min(to, near + NearAfter)};
    const Span whole{from, to};
    if (nearby == whole)
        return {whole};
    return {nearby, whole};
}

double SpokenSeconds(int words) {
    return 2 + 0.5 * words;
}

std::vector<Span> Parts(Span window, int count, double overlap) {
    const double length = window.end - window.start;
    // Parts no longer than the overlap would each search little more than the others do.
    if (count <= 1 || length <= 2 * overlap)
        return {window};
    // A window of 0..60 in 2 parts with overlap 7 gives (60 + 7) / 2 = 33.5, so the parts are
    // 0..33.5 and 26.5..60.
    const double part = (length + (count - 1) * overlap) / count;
    std::vector<Span> parts;
    for (int i = 0; i < count; ++i) {
        const double start = window.start + i * (part - overlap);
        parts.push_back({start, i == count - 1 ? window.end : start + part});
    }
    return parts;
}

} // namespace SearchPlan
