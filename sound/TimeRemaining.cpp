#include "TimeRemaining.h"

#include "ClockText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace TimeRemaining {

QString Text(double position, double duration, double rate) {
    if (!(duration > 0) || !(rate > 0) || !std::isfinite(duration) || !std::isfinite(position))
        return {};
    const double shownLength = std::floor(duration);
    const double shownPosition = std::floor(std::clamp(position, 0.0, duration));
    return QCoreApplication::translate("TimeRemaining", "%1 left")
        .arg(ClockText::Of((shownLength - shownPosition) / rate));
}

} // namespace TimeRemaining
