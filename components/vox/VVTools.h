#pragma once

#include <QString>
#include <atomic>

// VOX to WAVE conversion: headerless 4-bit Dialogic ADPCM at 8000 samples/s in, 8-bit unsigned
// mono PCM WAVE at 8000 samples/s out. Runs on the calling thread in constant memory.
namespace VVTools {

// Largest VOX input whose WAVE file still fits the 32-bit RIFF size fields.
inline constexpr qint64 MaxVoxBytes = 2147483629;

// Converts SourceFile into DestFile (names as FileNames decodes them). Every byte of SourceFile is
// taken as ADPCM data; the decoder starts each file from a predicted sample of -2 at step index 0.
// The WAVE file is written beside DestFile under a temporary name and renamed over DestFile only
// when complete (AtomicFile), so on failure nothing is left behind and an existing DestFile is
// untouched; SourceFile is never modified. Refuses a source larger than MaxVoxBytes, one that is
// not a regular file (a FIFO never blocks the call), a DestFile that exists and is not a regular
// file, and a DestFile that is the source itself. Blocks until done; safe on any thread. When
// cancelled is given and becomes true, stops soon after, leaving nothing. Returns an empty text
// on success, otherwise the reason, naming the file concerned.
QString Vox2Wav(const QString& SourceFile, const QString& DestFile,
                const std::atomic<bool>* cancelled = nullptr);

// The name's file part ends in ".vox", in any letter case. Pure text rules: they serve local
// file names and the path part of web addresses alike.
bool HasVoxEnding(const QString& fileName);

// The WAVE name for a VOX name: its ".vox" ending replaced by ".wav", in the same folder.
// A name without that ending gets ".wav" appended.
QString WaveNameFor(const QString& voxFileName);

// Whether waveFileName is the WAVE file converted from a VOX file beside it: WaveNameFor of a
// name there with the VOX ending in any letter case (memo.wav for memo.vox, Memo.Vox or
// MEMO.VOX), whatever that name is (a regular file or not). Looks at the disk, names as
// FileNames decodes them; safe on any thread.
bool IsConvertedWave(const QString& waveFileName);

} // namespace VVTools
