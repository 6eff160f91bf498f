#pragma once

#include "PeaksWaveform.h"

#include <QString>

// The peaks file: the binary waveform data format, version 2, that common audio-waveform tools
// read and write, little-endian throughout. A 24-byte header (version 2, flags 0 = 16-bit values,
// sample rate, samples per bucket, number of buckets, channels 1, as 32-bit integers) followed by
// each bucket's lowest and highest value as two 16-bit integers.
namespace Peaks {

// Writes waveform to fileName atomically: under a temporary name in the same folder, renamed
// over fileName once complete, so a failure leaves nothing behind and an existing file untouched.
// Returns an empty text, or the reason naming the file.
QString WriteDatFile(const Waveform& waveform, const QString& fileName);

// Decodes inputFile with decode and writes its peaks to outputFile. Refuses an output that
// is the input itself. progress receives fractions from 0 to 1 in order; 1 once the file is in
// place; it may be empty.
// Blocks until done. Returns an empty text, or the reason naming the file.
QString MakeDatFile(const QString& inputFile, const QString& outputFile, const Progress& progress,
                    const Partial& partial, const Decoder& decode);

} // namespace Peaks
