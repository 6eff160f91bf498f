#pragma once

#include <QtGlobal>
#include <deque>
#include <limits>

namespace Peaks {

// The lowest and highest 16-bit value in one bucket of samples.
struct Peak {
    qint16 min = 0;
    qint16 max = 0;
};

// Peaks of consecutive buckets, from a first bucket on. A bucket no sample has reached yet
// reads as {0, 0}. Storage grows in small blocks (std::deque): a long file never needs twice
// its peaks' size while growing. Not thread-safe.
class PeakTrack {
public:
    PeakTrack() = default;
    explicit PeakTrack(qint64 firstBucket) : m_first(firstBucket) {}

    // Widens the bucket to hold low and high (low <= high). Buckets before the first are ignored.
    void Add(qint64 bucket, qint16 low, qint16 high);
    // Adds every bucket other has reached; the order of merging does not matter.
    void Merge(const PeakTrack& other);

    // One past the last bucket reached, counted from bucket 0.
    qint64 End() const { return m_first + qint64(m_peaks.size()); }
    Peak At(qint64 bucket) const;

private:
    // Four bytes a bucket, as in the file; low > high until a sample arrives.
    struct Range {
        qint16 low = std::numeric_limits<qint16>::max();
        qint16 high = std::numeric_limits<qint16>::min();
    };

    qint64 m_first = 0;
    std::deque<Range> m_peaks;
};

} // namespace Peaks
