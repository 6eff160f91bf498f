#pragma once

#include <QString>

namespace TimeRemaining {

// The status line's text beside the position: the time left to the end at the rate playing now,
// "12:34 left" ("1:02:03 left" from an hour on), rounded up to whole seconds; empty when the
// length is not known or the rate is not positive.
QString Text(double position, double duration, double rate);

} // namespace TimeRemaining
