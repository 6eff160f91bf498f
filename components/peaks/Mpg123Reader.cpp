/*
 * Decodes an MPEG audio stream to mono 16-bit samples with libmpg123, which fetches its bytes
 * through two callbacks into m_source. Open must succeed before Seek or Read. The methods leave
 * the library's code in m_error, and Error turns it into text.
 */
#include "Mpg123Reader.h"

#include <mpg123.h>

namespace Peaks {
namespace {

mpg123_ssize_t ReadBytes(void* source, void* buffer, size_t count) {
    return mpg123_ssize_t(static_cast<PreadSource*>(source)->Read(buffer, qint64(count)));
}

off_t SeekBytes(void* source, off_t offset, int whence) {
    return off_t(static_cast<PreadSource*>(source)->Seek(qint64(offset), whence));
}

} // namespace

// Closing comes first, as deleting frees the handle.
void Mpg123Reader::HandleDeleter::operator()(mpg123_handle_struct* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
}

Mpg123Reader::Mpg123Reader(PreadSource source) : m_source(source) {
    m_source.offset = 0;
}

Mpg123Reader::~Mpg123Reader() = default;

QString Mpg123Reader::Open() {
    // On failure there is no handle to ask, so the library puts the reason straight into m_error.
    m_handle.reset(mpg123_new(nullptr, &m_error));
    if (!m_handle)
        return Error();
    mpg123_handle* handle = m_handle.get();
    // Mono, 16-bit, at whatever rate the stream has; gapless as libsndfile reads it.
    const long* rates = nullptr;
    size_t rateCount = 0;
    // The list belongs to the library and is not freed here.
    mpg123_rates(&rates, &rateCount);
    if ((m_error = mpg123_param(handle, MPG123_FLAGS,
                                MPG123_GAPLESS | MPG123_MONO_MIX | MPG123_QUIET, 0)) != MPG123_OK ||
        (m_error = mpg123_format_none(handle)) != MPG123_OK)
        return Error();
    for (size_t index = 0; index < rateCount; ++index)
        if ((m_error = mpg123_format(handle, rates[index], MPG123_MONO, MPG123_ENC_SIGNED_16)) !=
            MPG123_OK)
            return Error();
    // The callbacks must be in place before the handle is opened. No cleanup function is given
    // because the source is a member; its address must stay the same while the handle is open.
    if ((m_error = mpg123_replace_reader_handle(handle, ReadBytes, SeekBytes, nullptr)) !=
            MPG123_OK ||
        (m_error = mpg123_open_handle(handle, &m_source)) != MPG123_OK)
        return Error();
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The values are not used; asking makes the library find the first frame, so a stream without
    // one fails here.
    if ((m_error = mpg123_getformat(handle, &rate, &channels, &encoding)) != MPG123_OK)
        return Error();
    return {};
}

// True only when the exact frame is reached; landing elsewhere returns false but leaves m_error
// alone.
bool Mpg123Reader::Seek(qint64 frame) {
    const off_t reached = mpg123_seek(m_handle.get(), off_t(frame), SEEK_SET);
    if (reached < 0)
        m_error = int(reached);
    return reached == off_t(frame);
}

qint64 Mpg123Reader::Read(short* frames, qint64 count) {
    for (;;) {
        size_t bytes = 0;
        m_error = mpg123_read(m_handle.get(), frames, size_t(count) * sizeof(short), &bytes);
        // A stream that changes its rate or channels midway goes on in the one format asked for.
        if (m_error == MPG123_NEW_FORMAT && bytes == 0)
            continue;
        // The end of the stream is no error: it shows only as a count that is short or 0.
        if (m_error == MPG123_DONE)
            m_error = MPG123_OK;
        return qint64(bytes / sizeof(short));
    }
}

QString Mpg123Reader::Error() const {
    return QString::fromLocal8Bit(mpg123_plain_strerror(m_error));
}

} // namespace Peaks
