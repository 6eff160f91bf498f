#pragma once

#include "PeaksWaveform.h"

#include <optional>

namespace Peaks {

// The peaks decoder over libsndfile, for the formats it reads (WAVE, AIFF, FLAC, Ogg Vorbis and
// Opus, MP3 and others): a handful of small libraries where FFmpeg brings over a hundred, so a
// fraction of the memory, and seeking to the exact sample, so that the file is read in pieces on
// worker threads (one per core, up to four) with exactly the peaks of one reading from start to
// end. Integer samples count with their top 16 bits; floating-point samples, and what Vorbis and
// Opus decode to, as value x 32768, rounded and clipped; MPEG audio as libmpg123 gives it, mixed
// to mono before synthesis (see Mpg123Reader). Blocks until done; progress is
// called on the calling thread, and so is partial: the first piece's buckets as they are
// complete (about every 100 ms), each other piece's when it is done.
//
// Nothing when libsndfile does not read the file (FFmpeg may); otherwise an empty text, or the
// reason naming the file: it cannot be opened (missing, not a regular file), yields no audio,
// changes while it is read, or holds over 2^32 - 1 buckets. A file cut off at the end gives the
// peaks of what is there.
std::optional<QString> DecodeWithSndfile(const QString& fileName, Waveform& waveform,
                                         const Progress& progress, const Partial& partial);

// The length in seconds of a file libsndfile reads, from its header (MP3: as libsndfile counts
// its frames); nothing when it cannot be opened, is no regular file, libsndfile does not read it,
// or it tells no length. Blocks on the disk; safe on any thread.
std::optional<double> DurationWithSndfile(const QString& fileName);

} // namespace Peaks
