#pragma once

#include <QString>
#include <optional>

// Which recording a local file holds, as far as resuming goes: its canonical path, size and time
// of last change. Recorders reuse names, so a file with a kept name but another size or time is
// another recording.
struct FileKey {
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0;

    // The key of the regular file a name (as FileNames decodes it, or a file: address) leads to;
    // nothing for a web address or a name that leads to no regular file. Safe on any thread.
    static std::optional<FileKey> Of(const QString& name);

    friend bool operator==(const FileKey& a, const FileKey& b) {
        return a.path == b.path && a.size == b.size && a.modifiedMs == b.modifiedMs;
    }
};
