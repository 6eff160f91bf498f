#pragma once

#include "SessionState.h"

#include <QString>
#include <functional>

// The state file, state.json in $XDG_STATE_HOME/Corvane Software/Auralis2000/: read
// defensively, written whole (AtomicFile), and shared by every running copy of the program
// without one losing another's changes: each change re-reads the file under a lock (flock on
// state.json.lock beside it) and applies itself to what it finds there. A file that holds no
// state of this version is set aside as state.json.bad (replacing an older one) by the next
// change, which writes a good file. Calls may wait up to LockWaitMs for another program's change,
// never longer.
class StateFile {
public:
    static constexpr int LockWaitMs = 2000;
    // Larger files are not states of ours.
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;

    // The file in folder (a name as FileNames decodes it); by default the per-user state folder.
    explicit StateFile(QString folder = DefaultFolder());
    static QString DefaultFolder();

    QString Path() const;

    // The state as the file holds it now; an empty state when the file is missing or not valid.
    SessionState Read() const;

    // Applies change to the state the file holds, under the lock, and writes the result. False
    // with ErrorString() set when the folder, the lock or the file cannot be written; the file
    // then stays as it was.
    bool Update(const std::function<void(SessionState&)>& change);
    QString ErrorString() const { return error_; }

private:
    enum class Found { Missing, Valid, Bad };
    Found ReadInto(SessionState& state) const;

    QString folder_;
    QString error_;
};
