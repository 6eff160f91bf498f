#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// Where the phrases of a recording start, found in its waveform's peaks (the lowest and highest
// sample of each bucket, as the waveform keeps them). A bucket is quiet when its loudest sample is
// at most a tenth (-20 dB) of the file's loudness (the level that 95 % of the buckets stay
// under), or at most twice its noise floor (the level that 10 % stay under) where that is
// higher. A pause is a run of quiet buckets at least the set length long between two sounds; a
// phrase starts where a pause ends, and at the first sound of the file.
class PhraseMap {
public:
    struct Pause {
        double start = 0;
        double end = 0;
    };

    // The distance from a phrase's start within which previous-phrase goes to the one before.
    static constexpr double PreviousWithin = 1.0;

    PhraseMap() = default;
    // mins and maxs hold one value per bucket (the shorter decides); secondsPerBucket > 0.
    // Linear in the number of buckets.
    static PhraseMap Find(const std::vector<qint16>& mins, const std::vector<qint16>& maxs,
                          double secondsPerBucket, double minPause);

    const std::vector<double>& Starts() const { return m_starts; }
    const std::vector<Pause>& Pauses() const { return m_pauses; }

    // next-phrase: the first phrase start after the position; nothing when none follows.
    std::optional<double> Next(double position) const;
    // previous-phrase: the start of the phrase the position is in, or of the one before it when
    // the position is within PreviousWithin of that start; 0 before the first phrase or within
    // PreviousWithin of it.
    double Previous(double position) const;
    // The pause the position is in, if any.
    std::optional<Pause> PauseAt(double position) const;

private:
    std::vector<double> m_starts;
    std::vector<Pause> m_pauses;
};
