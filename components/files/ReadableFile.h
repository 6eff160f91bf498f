#pragma once

#include <QString>
#include <optional>

class QFile;

// Opening a file for reading without trusting what the name leads to: a FIFO, socket or device
// named like a dictation file would block the opener or never end, so only a regular file (also
// through symbolic links) is opened. Safe on any thread.
namespace ReadableFile {

// Opens path (a name as FileNames decodes it) read-only and unbuffered into file, which takes the
// descriptor. Returns an empty text on success, otherwise the reason ("No such file or
// directory", "not a regular file", ...), without the name.
QString Open(const QString& path, QFile& file);

// The size and time of last change of an open file: a file whose stamp differs later has changed
// meanwhile (or been replaced under the same descriptor's name).
struct Stamp {
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const Stamp& other) const {
        return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
};

// The stamp of an open file; nothing when it cannot be read (errno says why).
std::optional<Stamp> StampOf(int descriptor);

// True when path leads to a folder (also through symbolic links).
bool IsFolder(const QString& path);

// True when both names lead to one existing file, also through symbolic links.
bool IsSameFile(const QString& first, const QString& second);

} // namespace ReadableFile
