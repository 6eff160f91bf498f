#pragma once

#include "PeaksWaveform.h"

// The peaks decoder over FFmpeg: reads any audio file FFmpeg can decode.
namespace Peaks {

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

// The length in seconds of the best audio stream of fileName, from its container's headers
// (PeaksInput::Duration). Returns an empty text, or the reason naming the file.
QString ReadDuration(const QString& fileName, double& seconds);

} // namespace Peaks
