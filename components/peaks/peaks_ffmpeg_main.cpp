// auralis-peaks-ffmpeg: auralis-peaks for the files libsndfile does not read, decoded with
// FFmpeg (see PeaksTool.h). Same arguments, output and exit status.

#include "PeaksDecoder.h"
#include "PeaksTool.h"

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char* argv[]) {
    // Every failure comes back as one message; FFmpeg's own remarks would only repeat it.
    av_log_set_level(AV_LOG_QUIET);
    // Its pieces finish in no order: the peaks come when all is read.
    return Peaks::RunTool(
        argc, argv,
        [](const QString& fileName, Peaks::Waveform& waveform, const Peaks::Progress& progress,
           const Peaks::Partial&) { return Peaks::DecodePeaks(fileName, waveform, progress); },
        Peaks::ReadDuration);
}
