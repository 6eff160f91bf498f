#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A stretch of an audio file as the recogniser hears it: mono (channels averaged), 16000 samples
// a second, 16-bit. Read with libsndfile (WAVE, FLAC, Ogg, MP3 and the rest it knows) and
// resampled with libsamplerate, block by block, so that memory follows the stretch's length,
// not the file's. Any thread.
namespace WindowAudio {

inline constexpr int SampleRate = 16000;

struct Window {
    // Where the first sample lies in the file, in seconds.
    double start = 0;
    std::vector<std::int16_t> samples;
};

// The file's audio from start to end seconds (end past the file's end: up to its end), or an
// empty window with error set to a sentence for the typist naming the file when it cannot be
// read. A window that starts at or past the end of the file is empty, without an error.
Window Read(const QString& fileName, double start, double end, QString& error);

} // namespace WindowAudio
