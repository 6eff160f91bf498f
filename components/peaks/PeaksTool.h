#pragma once

#include "PeaksWaveform.h"

// auralis-peaks: reduces an audio file to the peaks its waveform is drawn from, in the binary
// waveform data file. The program runs it as a child process, so that decoding a long dictation
// never holds up the window. The argument forms and the exit status are described in its --help
// text. It is two programs with one command line: auralis-peaks reads what libsndfile reads and
// hands any other file to auralis-peaks-ffmpeg beside it, which decodes with FFmpeg; so the
// common formats never load FFmpeg's hundred libraries.
namespace Peaks {

// --duration's exit status when the program that reads the files handed on fails as a whole:
// the lengths printed are then not to be trusted.
inline constexpr int ExitHandOnFailed = 3;

// The whole program, from the arguments to the exit status, decoding with decode, and reading
// lengths (--duration) with duration, and handOn for the files duration leaves to another
// program (none: duration reads every file).
int RunTool(int argc, char* argv[], const Decoder& decode, const DurationReader& duration,
            const DurationHandOn& handOn = {});

} // namespace Peaks
