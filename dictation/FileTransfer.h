#pragma once

#include <QString>
#include <optional>

// Copying and moving the typist's dictations between folders without ever losing or replacing a
// file: a copy is written under a hidden temporary name in the destination folder, read back and
// compared with the source, given the source's time of last change, and only then takes its name,
// which must still be free at that moment (renameat2 without replacing). Names as FileNames
// decodes them. Blocks on the disks; safe on any thread.
namespace FileTransfer {

struct Result {
    // The destination's path once the file is there; empty when it is not.
    QString path;
    // Why it failed, for the typist; empty on success. Both are set when a moved file's copy
    // is in place but the source cannot be removed.
    QString error;
};

// name (2).ext, name (3).ext, ... for number 2, 3, ...; the name itself for 1.
QString NumberedName(const QString& fileName, int number);

// Copies source into folder under its own name, or the first free numbered name when a
// different file holds that name; a file there with the same bytes counts as the copy (its path
// is returned). The source is never changed.
Result CopyInto(const QString& source, const QString& folder);

// Moves source into folder under its own name, refusing when that name is taken. On one file
// system a rename; across file systems a checked copy, on disk under its name (the folder is
// synced), after which the source is removed, unless it changed meanwhile (the copy is then
// removed again and the move refused).
Result MoveInto(const QString& source, const QString& folder);

// MoveInto's rename alone, which takes no time: nothing when folder is on another file system
// than source (MoveInto copies then).
std::optional<Result> RenameInto(const QString& source, const QString& folder);

} // namespace FileTransfer
