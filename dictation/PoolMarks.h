#pragma once

#include "DictationEntry.h"
#include "SessionState.h"
#include "SharedMarks.h"

// How a dictation's mark on the share and the typist's own mark meet: the share holds done,
// urgent and the note for every typist; flags stay the typist's own. Values only.
namespace PoolMarks {

// The shared mark was made on this recording: the share's size and time of the file listed.
bool Matches(const SharedMark& shared, const DictationEntry& entry);
// local with the shared mark's done, urgent and note.
DictationMark Merged(const DictationMark& local, const SharedMark& shared);
// The shared mark of local for the recording listed as entry, made by typist.
SharedMark Of(const DictationMark& local, const DictationEntry& entry, const QString& typist);

// Who has claimed a dictation, for the typist: the claim's typist, or that it is another
// program's (a claim file that cannot be read as this program's).
QString Claimant(const QString& typist);

} // namespace PoolMarks
