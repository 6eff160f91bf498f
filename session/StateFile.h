#pragma once

#include "StateStorage.h"

#include <QString>

// The state file, state.json in $XDG_STATE_HOME/Corvane Software/Auralis2000/: read
// defensively, written whole (AtomicFile), and shared by every running copy of the program
// without one losing another's changes: each update re-reads the file under a lock (flock on
// state.json.lock beside it, never through a symbolic link) and applies its changes to what it
// finds there.
// - A missing file is an empty state.
// - A file that holds no state (garbage, cut short, too large, an older version) is set aside
//   by the next update under a name not yet taken (state.json.bad, state.json.bad.2, ...), and
//   a good file written.
// - A file of a newer version, or one that cannot be opened or read (no permission, an I/O
//   error, no regular file), is left exactly as it is: updates fail and write nothing.
// Blocking: an update may wait up to the lock wait for another copy's update, and for the disk.
// One thread at a time.
class StateFile : public StateStorage {
public:
    static constexpr int DefaultLockWaitMs = 2000;
    // Larger files are not states of ours.
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;
    // The names a bad file may be set aside under; when all are taken, updates fail.
    static constexpr int MaxSetAside = 100;

    // The file in folder (a name as FileNames decodes it); by default the per-user state folder.
    explicit StateFile(QString folder = DefaultFolder(), int lockWaitMs = DefaultLockWaitMs);
    static QString DefaultFolder();

    QString Path() const;

    // An empty state when the file is missing or holds no state.
    Result Read() override;
    // Fails when the folder, the lock or the file cannot be written, and in the cases above;
    // the file then stays as it was.
    Result Update(const StateChanges& changes) override;

private:
    enum class Found { Missing, Valid, Bad, Newer, Unreadable };
    Found ReadInto(SessionState& state, QString& error) const;
    QString SetAside() const;

    QString folder_;
    int lockWaitMs_;
};
