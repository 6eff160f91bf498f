#pragma once

#include <QString>
#include <optional>

// A time the typist types to go to: "62" (seconds), "1:02" (minutes and seconds), "01:02:03.5"
// (hours, minutes, seconds), each with a decimal point or comma in its seconds; a leading "-" or
// "+" makes it a step back or ahead from the position ("-5", "+1:00").
namespace TimeEntry {

struct Target {
    double seconds = 0;
    bool relative = false;
};

inline constexpr int MaxHours = 999;

// The time the text names; nothing, with cause set to a message for the typist, for an empty
// text, other characters, more than three parts, an empty part, minutes or seconds of 60 or more
// after a colon, or more than MaxHours.
std::optional<Target> Parse(const QString& text, QString& cause);

// Where the target leads from the position, within 0..duration (0 and up when the duration is
// not known).
double Resolve(const Target& target, double position, double duration);

} // namespace TimeEntry
