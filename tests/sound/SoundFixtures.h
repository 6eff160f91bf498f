#pragma once

#include "support/PcmFile.h"
#include "support/PcmSignal.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Sound for the Sound tests: tones of known frequencies and times (support/PcmSignal.h, written
// by support/PcmWave.h), read back from libmpv's file output, measured by frequency.
namespace SoundFixtures {

using PcmSignal::Pi;
using PcmSignal::Render;
using PcmSignal::Tone;

using PcmFile::Pcm;
using PcmFile::ReadPcm;

// The amplitude of one frequency in samples first..last (Goertzel, Hann window), as a share of
// full scale: a sine of amplitude a reads as a.
inline double Level(const std::vector<double>& samples, std::size_t first, std::size_t last,
                    double hz, int sampleRate) {
    const std::size_t n = last - first;
    const double w = 2 * Pi * hz / sampleRate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    double windowSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * Pi * double(i) / double(n - 1));
        windowSum += window;
        const double s0 = samples[first + i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / windowSum;
}

inline double Decibels(double ratio) {
    return 20 * std::log10(std::max(ratio, 1e-9));
}

} // namespace SoundFixtures
