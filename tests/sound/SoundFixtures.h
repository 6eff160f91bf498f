#pragma once

#include "support/PcmFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Generated sound for the Sound tests: tones of known frequencies and times, written as 16-bit
// PCM WAVE files, read back from libmpv's file output, measured by frequency.
namespace SoundFixtures {

inline constexpr double Pi = 3.14159265358979323846;

struct Tone {
    double hz = 0;
    // Peak amplitude, as a share of full scale.
    double amplitude = 0;
    // Seconds; an end of 0 means the whole length.
    double start = 0;
    double end = 0;
};

// One channel of samples, -1..1.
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

// A 16-bit PCM WAVE file of one or two channels of equal length.
inline bool WriteWave(const QString& path, const QList<std::vector<double>>& channels,
                      int sampleRate) {
    const auto channelCount = quint16(channels.size());
    const auto frames = quint32(channels.first().size());
    const quint32 dataBytes = frames * channelCount * 2;
    QByteArray wave;
    const auto put32 = [&wave](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        wave.append(reinterpret_cast<const char*>(&little), 4);
    };
    const auto put16 = [&wave](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        wave.append(reinterpret_cast<const char*>(&little), 2);
    };
    wave.append("RIFF", 4);
    put32(36 + dataBytes);
    wave.append("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(channelCount);
    put32(quint32(sampleRate));
    put32(quint32(sampleRate) * channelCount * 2);
    put16(quint16(channelCount * 2));
    put16(16);
    wave.append("data", 4);
    put32(dataBytes);
    for (quint32 i = 0; i < frames; ++i) {
        for (const auto& channel : channels)
            put16(quint16(qint16(std::lround(std::clamp(channel[i], -1.0, 1.0) * 32767))));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size();
}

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
