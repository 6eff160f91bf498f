#pragma once

#include <QString>

// Seconds as every clock of the program shows them: "4:05", from an hour on "1:02:03"; the part
// of a second is dropped, and anything below 0 or not a number reads as 0.
namespace ClockText {

QString Of(double seconds);

} // namespace ClockText
