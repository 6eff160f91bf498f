#pragma once

#include <QString>

// VOX to WAVE conversion: headerless 4-bit Dialogic ADPCM at 8000 samples/s in, 8-bit unsigned
// mono PCM WAVE at 8000 samples/s out. Runs on the calling thread in constant memory.
namespace VVTools {

// Largest VOX input whose WAVE file still fits the 32-bit RIFF size fields.
inline constexpr qint64 MaxVoxBytes = 2147483629;

// Converts SourceFile into DestFile. The WAVE file is written beside DestFile under a temporary
// name and renamed over DestFile only when complete, so on failure nothing is left behind and an
// existing DestFile is untouched. Returns an empty text on success, otherwise the reason.
QString Vox2Wav(const QString& SourceFile, const QString& DestFile);

// The name's file part ends in ".vox", in any letter case.
bool HasVoxEnding(const QString& fileName);

// The WAVE name for a VOX name: its ".vox" ending replaced by ".wav", in the same folder.
// A name without that ending gets ".wav" appended.
QString WaveNameFor(const QString& voxFileName);

} // namespace VVTools
