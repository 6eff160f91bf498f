#pragma once

#include <QList>
#include <QRandomGenerator>
#include <cmath>
#include <vector>

// Generated sound for the tests' WAVE files (PcmWave.h writes them): one channel of samples in
// -1..1, tones of known frequencies and times, hiss from a fixed seed so that a run repeats.
namespace PcmSignal {

inline constexpr double Pi = 3.14159265358979323846;

struct Tone {
    double hz = 0;
    // Peak amplitude, as a share of full scale.
    double amplitude = 0;
    // Seconds; an end of 0 means the whole length.
    double start = 0;
    double end = 0;
};

// Seconds of the tones summed; silence where none sounds.
inline std::vector<double> Render(const QList<Tone>& tones, double seconds, int sampleRate) {
    std::vector<double> samples(std::size_t(std::lround(seconds * sampleRate)), 0.0);
    for (const Tone& tone : tones) {
        const double end = tone.end > 0 ? tone.end : seconds;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i) / sampleRate;
            if (t >= tone.start && t < end)
                samples[i] += tone.amplitude * std::sin(2 * Pi * tone.hz * t);
        }
    }
    return samples;
}

// Adds white noise of the peak amplitude, drawn from the generator.
inline void AddNoise(std::vector<double>& samples, double amplitude, QRandomGenerator& random) {
    for (double& sample : samples)
        sample += amplitude * (2 * random.generateDouble() - 1);
}

inline void AddNoise(std::vector<double>& samples, double amplitude, quint32 seed) {
    QRandomGenerator random(seed);
    AddNoise(samples, amplitude, random);
}

} // namespace PcmSignal
