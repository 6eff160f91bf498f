/*
 * Keeps a growable row of low and high pairs, counted from a first bucket; a pair that is still
 * inverted, low above high, marks a bucket without samples.
 */
#include "PeakTrack.h"

#include <algorithm>

namespace Peaks {

void PeakTrack::Add(qint64 bucket, qint16 low, qint16 high) {
    if (bucket < m_first)
        return;
    const auto index = std::size_t(bucket - m_first);
    // Growing fills the gap with inverted ranges: in a track from bucket 5, adding bucket 7 gives
    // index 2 and size 3.
    if (index >= m_peaks.size())
        m_peaks.resize(index + 1);
    Range& range = m_peaks[index];
    range.low = std::min(range.low, low);
    range.high = std::max(range.high, high);
}

void PeakTrack::Merge(const PeakTrack& other) {
    qint64 bucket = other.m_first;
    for (const Range& range : other.m_peaks) {
        if (range.low <= range.high)
            Add(bucket, range.low, range.high);
        ++bucket;
    }
}

Peak PeakTrack::At(qint64 bucket) const {
    if (bucket < m_first || bucket >= End())
        return {};
    const Range& range = m_peaks[std::size_t(bucket - m_first)];
    if (range.low > range.high)
        return {};
    return {range.low, range.high};
}

} // namespace Peaks
