#pragma once

#include <QString>

class QFile;

// Opening a file for reading without trusting what the name leads to: a FIFO, socket or device
// named like a dictation file would block the opener or never end, so only a regular file (also
// through symbolic links) is opened. Safe on any thread.
namespace ReadableFile {

// Opens path (a name as FileNames decodes it) read-only and unbuffered into file, which takes the
// descriptor. Returns an empty text on success, otherwise the reason ("No such file or
// directory", "not a regular file", ...), without the name.
QString Open(const QString& path, QFile& file);

// True when path leads to a folder (also through symbolic links).
bool IsFolder(const QString& path);

// True when both names lead to one existing file, also through symbolic links.
bool IsSameFile(const QString& first, const QString& second);

} // namespace ReadableFile
