#pragma once

#include <QtGlobal>
#include <vector>

namespace Peaks {

// An open file as a decoder library reads it: each copy has an offset of its own into the one
// descriptor (pread), so that readers on several threads never move each other's place, and the
// file's name is opened once only (it cannot lead to another file half-way). Reads ahead in
// blocks, since decoders ask for a frame header and a frame at a time. Copies share nothing but
// the descriptor, which stays with its owner.
struct PreadSource {
    PreadSource(int fileDescriptor, qint64 fileSize) : descriptor(fileDescriptor), size(fileSize) {}

    int descriptor;
    qint64 size;
    qint64 offset = 0;

    // Up to count bytes from the offset on; fewer at the end of the file or on an error.
    qint64 Read(void* buffer, qint64 count);
    // Moves the offset as lseek would (never before the start); returns it.
    qint64 Seek(qint64 to, int whence);

private:
    // Bytes read ahead, from aheadStart on.
    std::vector<char> ahead;
    qint64 aheadStart = 0;
};

} // namespace Peaks
