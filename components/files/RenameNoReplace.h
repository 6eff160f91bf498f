#pragma once

#include <QByteArray>

// Moves the file named from to the name to unless to exists (as anything); false with errno set
// (EEXIST when the name is taken) otherwise. Both names as FileNames encodes them, on one file
// system. On file systems without an atomic no-replace rename (NFS among them) a hard link stands
// in, so a name taken meanwhile is still never replaced. Safe on any thread.
bool RenameNoReplace(const QByteArray& from, const QByteArray& to);
