#include "PoolMarks.h"

#include <QCoreApplication>

namespace PoolMarks {

bool Matches(const SharedMark& shared, const DictationEntry& entry) {
    return shared.size == entry.size && shared.modifiedMs == entry.modifiedMs;
}

DictationMark Merged(const DictationMark& local, const SharedMark& shared) {
    DictationMark merged = local;
    merged.done = shared.done;
    merged.urgent = shared.urgent;
    // Written by another program, it may hold anything: as the note is kept, so that a mark
    // read again compares equal to the one kept.
    merged.note = SessionState::NoteLine(shared.note);
    return merged;
}

SharedMark Of(const DictationMark& local, const DictationEntry& entry, const QString& typist) {
    return {local.done, local.urgent, local.note, typist, entry.size, entry.modifiedMs};
}

QString Claimant(const QString& typist) {
    return typist.isEmpty() ? QCoreApplication::translate("PoolMarks", "another program") : typist;
}

} // namespace PoolMarks
