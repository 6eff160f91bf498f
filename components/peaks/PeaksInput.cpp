/*
 * Feeds FFmpeg's demuxer from a file descriptor through two callbacks and hands out the packets of
 * one audio stream. Open has to succeed first, since the other methods use the format context and
 * stream index without checking them. The callbacks keep the byte position from which the share
 * read is worked out, and the stamp taken on opening is compared again later to notice a changed
 * file.
 */
#include "PeaksInput.h"

#include "FfmpegSupport.h"
#include "ReadableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Peaks {
namespace {

constexpr int IoBufferBytes = 64 * 1024;

QString Tr(const char* text) {
    return QCoreApplication::translate("Peaks", text);
}

} // namespace

PeaksInput::~PeaksInput() {
    // Closing the demuxer leaves an I/O context supplied by the caller alone, so that is freed
    // afterwards. Its buffer is taken from m_io because FFmpeg may have replaced the one allocated
    // in Open. Members still null are passed over, which covers an Open that stopped halfway.
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

QString PeaksInput::Open(const QString& fileName) {
    if (const QString cause = ReadableFile::Open(fileName, m_file); !cause.isEmpty())
        return cause + QLatin1Char('.');
    m_descriptor = m_file.handle();
    const std::optional<ReadableFile::Stamp> stamp = ReadableFile::StampOf(m_descriptor);
    if (!stamp)
        return qt_error_string(errno);
    if (stamp->size == 0)
        return Tr("the file is empty.");
    m_stamp = *stamp;

    // Has to come from av_malloc, as FFmpeg may free this buffer and put another in its place.
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
    m_io = buffer ? avio_alloc_context(buffer, IoBufferBytes, 0, this, &PeaksInput::ReadBytes,
                                       nullptr, &PeaksInput::SeekBytes)
                  : nullptr;
    m_format = m_io ? avformat_alloc_context() : nullptr;
    if (!m_io || !m_format) {
        // Without m_io the buffer has no owner yet; with it, the destructor frees both.
        if (!m_io)
            av_free(buffer);
        return FfmpegErrorText(AVERROR(ENOMEM));
    }
    m_format->pb = m_io;
    // The name only guides the choice of format by its ending; the bytes come from m_io.
    int result =
        avformat_open_input(&m_format, QFile::encodeName(fileName).constData(), nullptr, nullptr);
    // On failure FFmpeg has already freed m_format and set it to null, while m_io stays for the
    // destructor.
    if (result < 0)
        return Tr("not in an audio format this program can read (%1).")
            .arg(FfmpegErrorText(result));
    result = avformat_find_stream_info(m_format, nullptr);
    if (result < 0)
        return FfmpegErrorText(result);
    // The decoder is looked for when decoding starts, which names the format it lacks.
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_stream < 0)
        return Tr("it holds no audio.");
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (int(i) != m_stream)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    return {};
}

const AVCodecParameters& PeaksInput::Parameters() const {
    return *m_format->streams[m_stream]->codecpar;
}

AVRational PeaksInput::TimeBase() const {
    return m_format->streams[m_stream]->time_base;
}

std::optional<double> PeaksInput::Duration() const {
    const AVStream& stream = *m_format->streams[m_stream];
    // The stream counts in its own time base and the container in microseconds: 441000 ticks of
    // 1/44100 and a container value of 10000000 both mean 10 seconds. Zero or less counts as not
    // told.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return double(stream.duration) * av_q2d(stream.time_base);
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return double(m_format->duration) / AV_TIME_BASE;
    return std::nullopt;
}

bool PeaksInput::Read(AVPacket& packet, QString& error) {
    for (;;) {
        // av_read_frame does not release what the packet held, so the reference from the last call
        // or the last round is dropped first.
        av_packet_unref(&packet);
        const int result = av_read_frame(m_format, &packet);
        // Damaged data at the end of a cut-off file ends the stream, as it ends playing.
        if (result == AVERROR_EOF || result == AVERROR_INVALIDDATA)
            return false;
        if (result < 0) {
            error = FfmpegErrorText(result);
            return false;
        }
        // Discarding is a request to the demuxer, so packets of other streams are still filtered
        // here.
        if (packet.stream_index == m_stream)
            return true;
    }
}

double PeaksInput::FractionRead() const {
    // A seek back by the demuxer lowers this share, and a file that grew since it was opened is
    // held at 1.
    return m_stamp.size > 0 ? qBound(0.0, double(m_position) / double(m_stamp.size), 1.0) : 0.0;
}

QString PeaksInput::CheckUnchanged() const {
    const std::optional<ReadableFile::Stamp> now = ReadableFile::StampOf(m_descriptor);
    if (!now)
        return qt_error_string(errno);
    if (*now != m_stamp)
        return Tr("the file changed while it was read.");
    return {};
}

int PeaksInput::ReadBytes(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<PeaksInput*>(opaque);
    for (;;) {
        const ssize_t got = ::read(self->m_descriptor, buffer, std::size_t(size));
        if (got > 0) {
            self->m_position += got;
            return int(got);
        }
        // FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0.
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t PeaksInput::SeekBytes(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<PeaksInput*>(opaque);
    // FFmpeg asks for the file size through the same callback; the read position must stay where
    // it is.
    if (whence & AVSEEK_SIZE) {
        struct stat status = {};
        return ::fstat(self->m_descriptor, &status) == 0 ? int64_t(status.st_size)
                                                         : int64_t(AVERROR(errno));
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is masked out.
    const off_t position = ::lseek(self->m_descriptor, off_t(offset), whence & ~AVSEEK_FORCE);
    if (position < 0)
        return AVERROR(errno);
    self->m_position = position;
    return position;
}

} // namespace Peaks
