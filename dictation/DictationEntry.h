#pragma once

#include "FileKey.h"

#include <QList>
#include <QString>
#include <optional>

// One file of the dictation list as a folder scan found it. Values only.
struct DictationEntry {
    // The folder's path and the file's name as FileNames decodes it.
    QString path;
    QString folder;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    // A regular file this user may read. Anything else named like a dictation (a FIFO, a device,
    // a file without permission) is listed so the typist sees it, and never opened.
    bool readable = false;
    // Found on a removable recorder: waits to be imported.
    bool fromRecorder = false;
    // The WAVE file converted from a VOX file beside it (VVTools::IsConvertedWave): the VOX file
    // is the dictation, listed once.
    bool convertedWave = false;
    // Which recording it is, for the kept state; nothing when not readable.
    std::optional<FileKey> key;

    QString Name() const;
    // Same file, same recording, same access, still (or not) beside its VOX file.
    bool SameAs(const DictationEntry& other) const {
        return path == other.path && size == other.size && modifiedMs == other.modifiedMs &&
               readable == other.readable && convertedWave == other.convertedWave;
    }
};

namespace DictationFiles {

// Audio, video and VOX files, by their name's ending in any letter case.
bool IsDictationName(const QString& name);

// The dictation files directly in folder (a path as FileNames decodes it), in no order; error
// gives the reason when the folder cannot be read (it is then empty). Blocks on the disk; safe
// on any thread.
QList<DictationEntry> ScanFolder(const QString& folder, QString& error);

// The entry for one path now; nothing when nothing is there any more.
std::optional<DictationEntry> StatEntry(const QString& folder, const QString& path);

} // namespace DictationFiles
