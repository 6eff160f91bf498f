#pragma once

#include <QString>
#include <optional>
#include <vector>

// The waveform of a file as the view draws it: the lowest and highest 16-bit sample of each
// bucket (10 ms of sound), as auralis-peaks writes them in a version 2 .dat file.
struct WaveformPeaks {
    int sampleRate = 0;
    int samplesPerPixel = 0;
    std::vector<qint16> mins;
    std::vector<qint16> maxs;

    // Seconds of sound per bucket.
    double SecondsPerBucket() const { return double(samplesPerPixel) / sampleRate; }
    qsizetype Buckets() const { return qsizetype(mins.size()); }

    // Reads a .dat file written by auralis-peaks (only regular files, through ReadableFile).
    // Nothing, with cause set, for a file that cannot be read or is not such a file: another
    // version, 8-bit values, several channels, implausible rates, a length that does not match
    // its count of buckets.
    static std::optional<WaveformPeaks> Read(const QString& path, QString& cause);
};
