/*
 * Records changes as a list of tagged entries and replays them, in order, on any SessionState.
 * Everything enters through Add, whether made here or appended from another list, so the rule that
 * a later position or mark replaces an earlier one holds throughout.
 */
#include "StateChanges.h"

void StateChanges::KeepPosition(const FileKey& key, double position) {
    // The braces fill Change's members in declared order, so a member added or moved there must be
    // matched in each of these calls.
    Add({Change::Kind::Keep, key, position, {}, {}, {}});
}

void StateChanges::KeepMark(const FileKey& key, const DictationMark& mark) {
    Add({Change::Kind::Mark, key, 0, {}, mark, {}});
}

void StateChanges::AddRecent(const QString& name) {
    Add({Change::Kind::AddRecent, {}, 0, name, {}, {}});
}

void StateChanges::RemoveRecent(const QString& name) {
    Add({Change::Kind::RemoveRecent, {}, 0, name, {}, {}});
}

void StateChanges::RenameRecent(const QString& from, const QString& to) {
    Add({Change::Kind::RenameRecent, {}, 0, from, {}, to});
}

void StateChanges::Append(const StateChanges& later) {
    for (const Change& change : later.changes_)
        Add(change);
}

void StateChanges::ApplyTo(SessionState& state) const {
    for (const Change& change : changes_)
        switch (change.kind) {
        case Change::Kind::Keep:
            state.KeepPosition(change.key, change.position);
            break;
        case Change::Kind::Mark:
            state.KeepMark(change.key, change.mark);
            break;
        case Change::Kind::AddRecent:
            state.AddRecent(change.name);
            break;
        case Change::Kind::RemoveRecent:
            state.RemoveRecent(change.name);
            break;
        case Change::Kind::RenameRecent:
            state.RenameRecent(change.name, change.to);
            break;
        }
}

// Every jump keeps a position; only the last one for a path matters, so the list stays as long
// as the number of files opened between two writes. The same for marks.
void StateChanges::Add(const Change& change) {
    if (change.kind == Change::Kind::Keep || change.kind == Change::Kind::Mark)
        changes_.removeIf([&change](const Change& earlier) {
            // Only the path is compared, not the rest of the key. Keeping 10 for a path, then a
            // mark, then 20 leaves the mark followed by 20.
            return earlier.kind == change.kind && earlier.key.path == change.key.path;
        });
    changes_.append(change);
}
