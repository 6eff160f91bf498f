/*
 * Limits the seconds to a range that fits an integer, then splits them by division into padded
 * fields.
 */
#include "ClockText.h"

#include <algorithm>
#include <cmath>

namespace ClockText {

QString Of(double seconds) {
    // Infinity becomes 0, not 1e9; NaN would pass through clamp unchanged.
    const double kept = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e9) : 0.0;
    const auto total = static_cast<qint64>(std::floor(kept));
    const qint64 hours = total / 3600;
    // For 3723: 62 whole minutes, 2 past the hour.
    const qint64 minutes = total / 60 % 60;
    const qint64 secs = total % 60;
    const QLatin1Char zero('0');
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, zero)
            .arg(secs, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, zero);
}

} // namespace ClockText
