#include "Phrases.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Slightly past a phrase's start counts as at it: a seek lands within a hair of its target.
constexpr double AtStart = 0.01;

// The value that the given share of the levels stay under (nth_element: linear time).
int Percentile(std::vector<int> levels, double share) {
    if (levels.empty())
        return 0;
    const auto at = static_cast<std::ptrdiff_t>(share * double(levels.size() - 1));
    std::nth_element(levels.begin(), levels.begin() + at, levels.end());
    return levels[std::size_t(at)];
}

} // namespace

PhraseMap PhraseMap::Find(const std::vector<qint16>& mins, const std::vector<qint16>& maxs,
                          double secondsPerBucket, double minPause) {
    PhraseMap map;
    const std::size_t buckets = std::min(mins.size(), maxs.size());
    if (buckets == 0 || !(secondsPerBucket > 0))
        return map;
    std::vector<int> levels(buckets);
    for (std::size_t i = 0; i < buckets; ++i)
        levels[i] = std::max(std::abs(int(mins[i])), std::abs(int(maxs[i])));
    const int loudness = Percentile(levels, 0.95);
    const int floor = Percentile(levels, 0.10);
    const int threshold = std::max(loudness / 10, 2 * floor);
    // The quiet run before the current bucket, in buckets; -1 before the first sound.
    qint64 firstQuiet = -1;
    bool heardSound = false;
    for (std::size_t i = 0; i < buckets; ++i) {
        const bool quiet = levels[i] <= threshold;
        if (quiet) {
            if (firstQuiet < 0)
                firstQuiet = qint64(i);
            continue;
        }
        const double time = double(i) * secondsPerBucket;
        if (!heardSound) {
            map.m_starts.push_back(time);
        } else if (firstQuiet >= 0) {
            const double pauseStart = double(firstQuiet) * secondsPerBucket;
            if (time - pauseStart >= minPause - secondsPerBucket / 2) {
                map.m_pauses.push_back({pauseStart, time});
                map.m_starts.push_back(time);
            }
        }
        heardSound = true;
        firstQuiet = -1;
    }
    return map;
}

std::optional<double> PhraseMap::Next(double position) const {
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), position + AtStart);
    if (next == m_starts.end())
        return std::nullopt;
    return *next;
}

double PhraseMap::Previous(double position) const {
    // The phrase the position is in: the last start at or before it.
    auto current = std::upper_bound(m_starts.begin(), m_starts.end(), position + AtStart);
    if (current == m_starts.begin())
        return 0;
    --current;
    if (position - *current < PreviousWithin) {
        if (current == m_starts.begin())
            return 0;
        --current;
    }
    return *current;
}

std::optional<PhraseMap::Pause> PhraseMap::PauseAt(double position) const {
    const auto after = std::upper_bound(m_pauses.begin(), m_pauses.end(), position,
                                         [](double p, const Pause& pause) { return p < pause.start; });
    if (after == m_pauses.begin())
        return std::nullopt;
    const Pause& pause = *std::prev(after);
    if (position >= pause.end)
        return std::nullopt;
    return pause;
}
