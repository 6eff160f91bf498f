#pragma once

#include <QByteArray>
#include <QString>

// File names as this system stores them: bytes, most often but not always UTF-8. A name that is
// not valid UTF-8 (written by another system, or on a memory card) must still open, so names
// travel through the program as texts in which every byte that is not part of valid UTF-8
// stands as one character of its own (U+DC80..U+DCFF), and turn back into the same bytes
// wherever a file is opened. Valid UTF-8 names read as usual.
namespace FileNames {

// The text for a name's bytes (a command-line argument, a folder entry).
QString Decode(const QByteArray& bytes);

// The bytes a text names, for the system's file calls and for libmpv.
QByteArray Encode(const QString& name);

// A name as a Qt dialog reports it, where bytes that are not UTF-8 have become replacement
// characters: the name itself when it exists, otherwise the one entry of its folder that reads
// the same that way. Returns the name unchanged when there is no such single entry.
QString Recover(const QString& name);

} // namespace FileNames
