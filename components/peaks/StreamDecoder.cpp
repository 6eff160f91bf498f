/*
 * Feeds packets to one FFmpeg decoder context and passes on the frames it returns. Open must
 * succeed before Decode is called; Decode takes out all waiting frames after each packet, so that
 * the decoder can accept the next.
 */
#include "StreamDecoder.h"

#include <QCoreApplication>

namespace Peaks {

QString StreamDecoder::Open(const AVCodecParameters& parameters, AVRational timeBase) {
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec)
        return QCoreApplication::translate("Peaks", "no decoder for its audio format (%1).")
            .arg(QString::fromUtf8(avcodec_get_name(parameters.codec_id)));
    m_context.reset(avcodec_alloc_context3(codec));
    m_frame.reset(av_frame_alloc());
    if (!m_context || !m_frame)
        return FfmpegErrorText(AVERROR(ENOMEM));
    int result = avcodec_parameters_to_context(m_context.get(), &parameters);
    if (result < 0)
        return FfmpegErrorText(result);
    // The time base lets the decoder move timestamps past the samples it drops at the start.
    m_context->pkt_timebase = timeBase;
    m_context->thread_count = 1;
    result = avcodec_open2(m_context.get(), codec, nullptr);
    return result < 0 ? FfmpegErrorText(result) : QString();
}

QString StreamDecoder::Decode(const AVPacket* packet, const FrameSink& sink) {
    int result = avcodec_send_packet(m_context.get(), packet);
    // Damaged data, or a send after draining has begun, still goes on to the loop, so that frames
    // already held come out.
    if (result < 0 && result != AVERROR_INVALIDDATA && result != AVERROR_EOF)
        return FfmpegErrorText(result);
    for (;;) {
        result = avcodec_receive_frame(m_context.get(), m_frame.get());
        // EAGAIN means the decoder wants another packet, EOF that it is drained.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return {};
        if (result == AVERROR_INVALIDDATA)
            continue;
        if (result < 0)
            return FfmpegErrorText(result);
        sink(*m_frame);
        // The one frame is reused, so a sink must copy or reference the samples it keeps.
        av_frame_unref(m_frame.get());
    }
}

} // namespace Peaks
