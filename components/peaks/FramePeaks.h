#pragma once

#include <QtGlobal>

struct AVFrame;

namespace Peaks {

class PeakTrack;

// True for the frames AddFrameSamples reads: every sample format FFmpeg's audio decoders put
// out (8-bit unsigned, 16-, 32- and 64-bit signed, single and double floating point; packed or
// planar), with 1 to 1024 channels.
bool IsReadableFrame(const AVFrame& frame);

// Adds samples from .. from + count - 1 of frame (a readable one) to track, whose buckets hold
// samplesPerPixel samples each; firstSample is the stream's number for sample `from`. Each sample
// counts as 16-bit the way FFmpeg converts it: 8-bit shifted up, 32- and 64-bit cut to their top
// 16 bits, floating point scaled by 32768, rounded to the nearest and clipped. Channels are mixed
// by their mean, rounded toward zero.
void AddFrameSamples(const AVFrame& frame, int from, int count, qint64 firstSample,
                     int samplesPerPixel, PeakTrack& track);

} // namespace Peaks
