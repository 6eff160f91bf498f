#pragma once

#include "SessionState.h"

#include <QList>

// Changes made to the state in memory and not yet written, in the order they were made. Written,
// they are applied to whatever the state file holds at that moment, so that the changes another
// running copy wrote meanwhile stay. A position or mark kept again for a path replaces the earlier
// one.
class StateChanges {
public:
    void KeepPosition(const FileKey& key, double position);
    void KeepMark(const FileKey& key, const DictationMark& mark);
    void AddRecent(const QString& name);
    void RemoveRecent(const QString& name);
    void RenameRecent(const QString& from, const QString& to);

    // Adds later's changes after these.
    void Append(const StateChanges& later);
    void ApplyTo(SessionState& state) const;
    bool IsEmpty() const { return changes_.isEmpty(); }

private:
    struct Change {
        enum class Kind { Keep, Mark, AddRecent, RemoveRecent, RenameRecent };
        Kind kind;
        FileKey key;
        double position = 0;
        QString name;
        DictationMark mark;
        // RenameRecent's new name.
        QString to;
    };
    void Add(const Change& change);

    QList<Change> changes_;
};
