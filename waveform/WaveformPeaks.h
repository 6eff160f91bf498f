#pragma once

#include <QString>
#include <optional>
#include <vector>

// The waveform of a file as the view draws it: the lowest and highest 16-bit sample of each
// bucket (10 ms of sound), as auralis-peaks writes them in a version 2 .dat file.
struct WaveformPeaks {
    // 100 hours of buckets: more is no dictation's, and would take gigabytes to hold.
    static constexpr qint64 MaxBuckets = 100LL * 3600 * 100;

    int sampleRate = 0;
    int samplesPerPixel = 0;
    std::vector<qint16> mins;
    std::vector<qint16> maxs;

    // Seconds of sound per bucket.
    double SecondsPerBucket() const { return double(samplesPerPixel) / sampleRate; }
    qsizetype Buckets() const { return qsizetype(mins.size()); }

    // Reads a .dat file written by auralis-peaks (only regular files, through ReadableFile).
    // Nothing, with cause set, for a file that cannot be read or is not such a file: another
    // version, 8-bit values, several channels, implausible rates, samples per bucket other than
    // the rate / 100 that auralis-peaks writes, more than MaxBuckets, a length that does not
    // match its count of buckets. Reads the whole file: call it off the GUI thread.
    static std::optional<WaveformPeaks> Read(const QString& path, QString& cause);
};
