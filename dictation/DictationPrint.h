#pragma once

#include "LengthTool.h"
#include "StateFile.h"

#include <QString>
#include <cstdio>

namespace DictationPrint {

// Auralis2000 --list: the dictations of the watched folders in the list's first order (urgent
// first, then the oldest), one a line with tab-separated fields: path, length in seconds with one
// decimal (empty when it cannot be read), whole percent done (empty while unknown), status
// (new, started, done, or unreadable for anything named like a dictation that cannot be read),
// priority (normal, urgent) and the name of the typist who has claimed it (empty for none). Done,
// urgent and the note of a shared folder are the pool's. A tab, a line break or a backslash in
// a path or a name is written as \t, \n or \\. Reads the settings and the state file without
// writing or locking anything, so it needs no display and works beside a running program.
// Folders that cannot be read are named on errors. Returns the exit status: 0, or 1 when a folder
// or the state file could not be read or out could not be written (said on errors).
// lengthTool reads the lengths of all but VOX files (see LengthTool).
int PrintList(FILE* out, FILE* errors, const QString& stateFolder = StateFile::DefaultFolder(),
              const QString& lengthTool = LengthTool::DefaultProgram());

} // namespace DictationPrint
