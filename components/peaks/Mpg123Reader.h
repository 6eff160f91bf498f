#pragma once

#include "PreadSource.h"

#include <QString>
#include <memory>

struct mpg123_handle_struct;

namespace Peaks {

// MPEG audio (MP3, MP2) read through libmpg123 directly: mixed to mono by the decoder before its
// synthesis (one synthesis instead of one a channel, the bulk of the work) and given as 16-bit
// values. Frames are counted as libsndfile counts them (both skip the encoder's padding), so a
// position libsndfile reports is the same frame here, and seeking lands on that very frame.
// One thread at a time.
class Mpg123Reader {
public:
    explicit Mpg123Reader(PreadSource source);
    ~Mpg123Reader();
    Mpg123Reader(const Mpg123Reader&) = delete;
    Mpg123Reader& operator=(const Mpg123Reader&) = delete;

    // Empty once the stream can be read; otherwise the decoder's reason.
    QString Open();
    int Channels() const { return 1; }
    // False when the frame cannot be reached.
    bool Seek(qint64 frame);
    // Up to count frames into frames; 0 at the end or on an error (Error() says which).
    qint64 Read(short* frames, qint64 count);
    QString Error() const;

private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };

    PreadSource m_source;
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> m_handle;
    int m_error = 0;
};

} // namespace Peaks
