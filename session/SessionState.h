#pragma once

#include "FileKey.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// What the program remembers between runs that is not a setting: where playback of each file
// stood, and the names opened last. Values only; StateFile reads and writes them.
class SessionState {
public:
    static constexpr int Version = 1;
    static constexpr qsizetype MaxPositions = 200;
    static constexpr qsizetype MaxRecent = 8;
    // Longer names (no file name is; a hand-edited or damaged file may hold anything) are not
    // kept: the File menu shows the recent names.
    static constexpr qsizetype MaxNameLength = 4096;

    // The state a file's bytes hold; nothing when they are not a state of this version (garbage,
    // cut short, another version). Single entries that make no sense, and names longer than
    // MaxNameLength, are left out.
    static std::optional<SessionState> FromJson(const QByteArray& bytes);
    // True when the bytes are a state of a later version than this program's, which it must not
    // replace.
    static bool IsNewerVersion(const QByteArray& bytes);
    // The bytes of a state file; names of any bytes (not only UTF-8) come back unchanged.
    QByteArray ToJson() const;

    // The position kept for exactly this file (path, size and time); nothing when none is.
    std::optional<double> PositionOf(const FileKey& key) const;
    // Keeps the position as the newest, in place of anything kept for the path; beyond
    // MaxPositions the oldest are dropped.
    void KeepPosition(const FileKey& key, double position);

    // Newest first.
    QStringList Recent() const { return recent_; }
    // Puts the name first (once); beyond MaxRecent the oldest are dropped. A name longer than
    // MaxNameLength is not kept.
    void AddRecent(const QString& name);
    void RemoveRecent(const QString& name);

private:
    struct Kept {
        FileKey key;
        double position = 0;
    };
    // Newest first.
    QList<Kept> positions_;
    QStringList recent_;
};
