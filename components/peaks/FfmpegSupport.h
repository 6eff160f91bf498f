#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <QString>
#include <memory>

// What the peaks decoder shares about FFmpeg: owning pointers whose deleters are the library's
// own release routines, packet allocation, and the library's text for an error code.
namespace Peaks {

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct CodecParametersDeleter {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};

using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

// Like Qt's own containers, the decoder treats running out of memory as fatal (std::bad_alloc).
inline PacketPtr NewPacket() {
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        qBadAlloc();
    return PacketPtr(packet);
}

// A new reference to the packet's data, which is shared, not copied.
inline PacketPtr Clone(const AVPacket& packet) {
    AVPacket* clone = av_packet_clone(&packet);
    if (!clone)
        qBadAlloc();
    return PacketPtr(clone);
}

inline QString FfmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace Peaks
