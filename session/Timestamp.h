#pragma once

#include <QList>
#include <QString>
#include <optional>

// Time marks the typist puts into a transcript, and reading them back. A mark names the time in
// the hearing: the position in the recording plus an offset, for recordings that start mid-way
// through a hearing.
namespace Timestamp {

enum class Format { Bracketed, BracketedTenths, Plain, Hashed };

// Every format, in the order the Transcription Settings dialog offers them.
QList<Format> Formats();
// "[hh:mm:ss]", "[hh:mm:ss.d]", "hh:mm:ss", "#hh:mm:ss-d#": how the dialog shows a format and
// how the settings store keeps it.
QString Pattern(Format format);
std::optional<Format> FormatOf(const QString& pattern);

// The mark for position + offset seconds. Whole seconds or tenths are cut off, never rounded up,
// so a mark never names a time after the position; hours take two digits or more. A total below
// 0 (or not a number) counts as 0.
QString Text(double position, double offset, Format format);

// The characters of a text in which Position looks for a mark. A mark must lie wholly within
// them; the few characters after them are looked at only to see whether the limit cuts a mark,
// and the rest is never looked at, however long.
inline constexpr qsizetype ScanLength = 300;

// The position the first mark in text names, minus the offset (so possibly below 0). A mark is
// h:mm:ss (hours of one to three digits) or mm:ss, optionally with a fraction after "." or "-",
// standing on its own (brackets, "#" or any other text around it do not matter, digits and ":"
// do). Nothing when there is no mark, or when the first one runs past ScanLength (read in part,
// 1:02:03 would name 1:02).
std::optional<double> Position(const QString& text, double offset);

// As Position, for the mark the cursor at index `at` of a paragraph stands in or after: the last
// mark that starts at or before it. Nothing when none does.
std::optional<double> PositionBefore(const QString& paragraph, qsizetype at, double offset);

} // namespace Timestamp
