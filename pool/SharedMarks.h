#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The marks of a shared folder's dictations that every typist of the pool sees: done, urgent and
// the note. One small file per dictation in the pool's hidden folder (ClaimStore::PoolFolder),
// replaced whole (written beside it, then renamed over it), so that a reader never sees half a
// mark and two typists marking different dictations never touch the same file. A mark holds the
// dictation's size and time as the share gives them, so that a new recording under an old name
// (recorders reuse names) does not inherit the old one's mark.
struct SharedMark {
    bool done = false;
    bool urgent = false;
    QString note;
    // Who made the mark (a Typist Name).
    QString by;
    // The dictation's size and time of last change when marked.
    qint64 size = 0;
    qint64 modifiedMs = 0;

    friend bool operator==(const SharedMark& a, const SharedMark& b) {
        return a.done == b.done && a.urgent == b.urgent && a.note == b.note && a.by == b.by &&
               a.size == b.size && a.modifiedMs == b.modifiedMs;
    }
};

namespace SharedMarks {

// Writes the mark of the dictation at path (a file directly in a watched folder). Returns why
// not, for the typist; empty when written. Blocks on the share; any thread.
QString Write(const QString& path, const SharedMark& mark);

// Forgets the mark of a dictation that has left its folder (moved to the Done folder), so that
// the marks of a busy folder stay as many as its dictations. Nothing there: nothing happens.
// Blocks on the share; any thread.
void Remove(const QString& path);

// The marks kept in a watched folder, by the dictation's file name; files that are not marks of
// this program are left out. error: why the marks cannot be read (none are then returned); no
// pool folder yet is no error. Blocks on the share; any thread.
QHash<QString, SharedMark> Read(const QString& folder, QString& error);

// The mark of the dictation at path as the share holds it now, past this machine's caches;
// nothing when it has none (or none of this program's). Blocks on the share; any thread.
std::optional<SharedMark> ReadOne(const QString& path);

// The folder of a watched folder's marks (whose time changes with every mark written: a poll
// compares it first).
QString MarkFolder(const QString& folder);

} // namespace SharedMarks
