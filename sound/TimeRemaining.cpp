#include "TimeRemaining.h"

#include "ClockText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace TimeRemaining {

QString Text(double position, double duration, double rate) {
    if (!(duration > 0) || !(rate > 0) || !std::isfinite(duration) || !std::isfinite(position))
        return {};
    const double left = std::max(0.0, duration - std::max(0.0, position)) / rate;
    const auto seconds = static_cast<qint64>(std::ceil(left - 1e-9));
    return QCoreApplication::translate("TimeRemaining", "%1 left").arg(ClockText::Of(double(seconds)));
}

} // namespace TimeRemaining
