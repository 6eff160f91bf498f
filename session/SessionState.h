#pragma once

#include "FileKey.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// A spot the typist could not make out, for the author or the proofreader: seconds into the
// recording and an optional note of one line.
struct DictationFlag {
    double position = 0;
    QString note;

    friend bool operator==(const DictationFlag& a, const DictationFlag& b) {
        return a.position == b.position && a.note == b.note;
    }
};

// What the typist set for one dictation of the work queue; a plain mark is not kept.
struct DictationMark {
    bool done = false;
    bool urgent = false;
    // One line, at most SessionState::MaxNoteLength characters.
    QString note;
    // In the order of their positions, at most SessionState::MaxFlags; notes as the note's.
    QList<DictationFlag> flags;

    bool IsPlain() const { return !done && !urgent && note.isEmpty() && flags.isEmpty(); }
    friend bool operator==(const DictationMark& a, const DictationMark& b) {
        return a.done == b.done && a.urgent == b.urgent && a.note == b.note && a.flags == b.flags;
    }
};

// What the program remembers between runs that is not a setting: where playback of each file
// stood, the names opened last, and the marks of the dictation list. Values only; StateFile
// reads and writes them.
class SessionState {
public:
    static constexpr int Version = 1;
    static constexpr qsizetype MaxPositions = 200;
    static constexpr qsizetype MaxRecent = 8;
    // Longer names (no file name is; a hand-edited or damaged file may hold anything) are not
    // kept: the File menu shows the recent names.
    static constexpr qsizetype MaxNameLength = 4096;
    // A folder of dictations holds thousands of files; marks of files long gone go first.
    static constexpr qsizetype MaxMarks = 5000;
    static constexpr qsizetype MaxNoteLength = 500;
    static constexpr qsizetype MaxFlags = 1000;

    // A note as it is kept: one line (controls and line breaks become spaces), at most
    // MaxNoteLength characters.
    static QString NoteLine(const QString& note);

    // The state a file's bytes hold; nothing when they are not a state of this version (garbage,
    // cut short, another version); a state without marks (written before the dictation list)
    // holds none. Single entries that make no sense, and names longer than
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

    // The mark kept for exactly this file; a plain one when none is.
    DictationMark MarkOf(const FileKey& key) const;
    // Keeps the mark as the newest, in place of anything kept for the path (a plain mark only
    // removes that); beyond MaxMarks the oldest are dropped. A note is cut to one line of
    // MaxNoteLength.
    void KeepMark(const FileKey& key, const DictationMark& mark);

    // Every kept position and mark, newest first: for looking up many files at once.
    void ForEachPosition(const std::function<void(const FileKey&, double)>& visit) const;
    void ForEachMark(const std::function<void(const FileKey&, const DictationMark&)>& visit) const;

    // Newest first.
    QStringList Recent() const { return recent_; }
    // Puts the name first (once); beyond MaxRecent the oldest are dropped. A name longer than
    // MaxNameLength is not kept.
    void AddRecent(const QString& name);
    void RemoveRecent(const QString& name);
    // The file a recent name names has moved: the name changes in its place in the list (a
    // name not in the list changes nothing).
    void RenameRecent(const QString& from, const QString& to);

private:
    struct Kept {
        FileKey key;
        double position = 0;
    };
    struct Marked {
        FileKey key;
        DictationMark mark;
    };
    // Newest first.
    QList<Kept> positions_;
    QList<Marked> marks_;
    QStringList recent_;
};
