/*
 * Serves a decoder's small reads from a block held in memory, refilled with pread at the object's
 * own offset. Seek moves only that offset and leaves the block alone; the next Read checks whether
 * the block still covers it.
 */
#include "PreadSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Peaks {
namespace {

constexpr qint64 ReadAheadBytes = 64 * 1024;

// Reads at offset into buffer, retrying on signals; the bytes read, 0 at the end or on an error.
qint64 ReadAt(int descriptor, char* buffer, qint64 count, qint64 offset) {
    for (;;) {
        const ssize_t got = ::pread(descriptor, buffer, std::size_t(count), off_t(offset));
        if (got >= 0 || errno != EINTR)
            return std::max<qint64>(0, got);
    }
}

} // namespace

qint64 PreadSource::Read(void* buffer, qint64 count) {
    auto* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        const qint64 aheadEnd = aheadStart + qint64(ahead.size());
        // With 65536 bytes held from 0, a request for 100 at offset 65500 takes 36 here; the next
        // round refills from 65536 and yields the other 64.
        if (offset >= aheadStart && offset < aheadEnd) {
            const qint64 taken = std::min(count - done, aheadEnd - offset);
            std::memcpy(out + done, ahead.data() + (offset - aheadStart), std::size_t(taken));
            done += taken;
            offset += taken;
            continue;
        }
        qint64 got = 0;
        // Large requests skip the block, which stays valid for its own range.
        if (count - done >= ReadAheadBytes) {
            got = ReadAt(descriptor, out + done, count - done, offset);
            done += got;
            offset += got;
        } else {
            ahead.resize(std::size_t(ReadAheadBytes));
            got = ReadAt(descriptor, ahead.data(), ReadAheadBytes, offset);
            // Shrunk to what came, so that a short read leaves no stale bytes to serve.
            ahead.resize(std::size_t(got));
            aheadStart = offset;
        }
        if (got == 0)
            break;
    }
    return done;
}

qint64 PreadSource::Seek(qint64 to, int whence) {
    const qint64 base = whence == SEEK_CUR ? offset : whence == SEEK_END ? size : 0;
    offset = std::max<qint64>(0, base + to);
    return offset;
}

} // namespace Peaks
