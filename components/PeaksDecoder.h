#pragma once

#include "PeakTrack.h"

#include <QString>
#include <functional>

// The peaks decoder: reads any audio file FFmpeg can decode and reduces it to the lowest and
// highest sample of every 10 ms, mixed to mono, as 16-bit values. The waveform of a dictation
// is drawn from these; auralis-peaks writes them to a file for the program to read.
namespace Peaks {

struct Waveform {
    int sampleRate = 0;
    // Samples per bucket: the sample rate / 100, at least 1. The last bucket holds what is left.
    int samplesPerPixel = 0;
    PeakTrack peaks;
};

// Receives the share of the input read so far, 0 to 1, never decreasing.
using Progress = std::function<void(double)>;

// Decodes the audio of fileName (the best audio stream of a regular local file) into waveform.
// Blocks until done; progress is called on the calling thread. Compressed formats are decoded
// in stretches on worker threads (one per core, up to four) whose peaks agree with a decoder run
// from the start to within a bucket at the stretches' seams (codecs that fill bands with random
// noise, like AAC, differ in that noise); samples stored as plain PCM are read
// on the calling thread, exactly. Memory beyond FFmpeg's own stays near the peaks themselves (4
// bytes per bucket) plus about a megabyte a worker. Damaged packets are skipped, as in playing; a
// file that yields no audio at all, changes while it is read, or holds over 2^32 - 1 buckets fails.
// Returns an empty text, or the reason naming the file.
QString DecodePeaks(const QString& fileName, Waveform& waveform, const Progress& progress);

} // namespace Peaks
