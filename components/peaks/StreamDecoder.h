#pragma once

#include "FfmpegSupport.h"

#include <QString>
#include <functional>

namespace Peaks {

// One decoder of its own for an audio stream, fed packet by packet. Any thread, one at a time;
// separate objects may decode on separate threads at once.
class StreamDecoder {
public:
    using FrameSink = std::function<void(const AVFrame&)>;

    // Opens FFmpeg's decoder for the stream's parameters (read only; shared ones are safe) and
    // time base. Returns an empty text or the cause.
    QString Open(const AVCodecParameters& parameters, AVRational timeBase);

    // Decodes packet, or with nullptr drains the decoder, and hands every frame that comes out
    // to sink, in order. A packet the decoder finds damaged is skipped, as a player skips it.
    // Returns an empty text or the cause of a failure that ends decoding.
    QString Decode(const AVPacket* packet, const FrameSink& sink);

private:
    CodecContextPtr m_context;
    FramePtr m_frame;
};

} // namespace Peaks
