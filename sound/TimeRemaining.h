#pragma once

#include <QString>

namespace TimeRemaining {

// The status line's text beside the position: the time left to the end at the rate playing now,
// "12:34 left" ("1:02:03 left" from an hour on); empty when the length is not known or the rate
// is not positive. Reckoned from the whole seconds the clocks show (ClockText drops the part of
// a second), so that at rate 1.00 the position shown and the time left add up to the length
// shown.
QString Text(double position, double duration, double rate);

} // namespace TimeRemaining
