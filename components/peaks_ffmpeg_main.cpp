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
    return Peaks::RunTool(argc, argv, Peaks::DecodePeaks);
}
