#pragma once

#include <optional>

// Where playback of a file continues when the typist opens it again.
namespace ResumeRules {

// A kept position this close to the start or the end is not restored: the typist had not begun,
// or had finished.
inline constexpr double MarginSeconds = 5;

// A backstep before the kept position, not before 0; nothing when the kept position lies within
// MarginSeconds of the start or of the end (or past it).
std::optional<double> ResumeAt(double kept, double duration, double backstep);

} // namespace ResumeRules
