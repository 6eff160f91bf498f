#pragma once

#include "PeakTrack.h"

#include <QString>
#include <functional>

// The peaks of a dictation: the lowest and highest sample of every 10 ms, mixed to mono, as
// 16-bit values. The waveform is drawn from these; auralis-peaks writes them to a file for the
// program to read.
namespace Peaks {

struct Waveform {
    int sampleRate = 0;
    // Samples per bucket: the sample rate / 100, at least 1. The last bucket holds what is left.
    int samplesPerPixel = 0;
    PeakTrack peaks;
};

// Receives the share of the input read so far, 0 to 1, never decreasing.
using Progress = std::function<void(double)>;

// Decodes a file into a waveform; blocks until done. Returns an empty text, or the reason
// naming the file.
using Decoder =
    std::function<QString(const QString& fileName, Waveform& waveform, const Progress& progress)>;

} // namespace Peaks
