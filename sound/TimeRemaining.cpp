#include "TimeRemaining.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace TimeRemaining {

QString Clock(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(hours > 0 ? seconds / 60 % 60 : seconds / 60,
                                               hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds)
                     : minutesAndSeconds;
}

QString Text(double position, double duration, double rate) {
    if (!(duration > 0) || !(rate > 0) || !std::isfinite(duration) || !std::isfinite(position))
        return {};
    const double left = std::max(0.0, duration - std::max(0.0, position)) / rate;
    const auto seconds = static_cast<qint64>(std::ceil(left - 1e-9));
    return QCoreApplication::translate("TimeRemaining", "%1 left").arg(Clock(seconds));
}

} // namespace TimeRemaining
