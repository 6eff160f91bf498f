/*
 * Builds the caption from a percentage of two rounded times, and passes on the missing value when
 * there is no length to divide by.
 */
#include "TitleProgress.h"

#include <cmath>

namespace TitleProgress {
namespace {

// At 50 s of 135 s the hundredths are 83 and 225, and 8300 / 225 = 36.9 gives 37.
std::optional<qint64> Percentage(double position, double duration) {
    // Whole hundredths of a minute keep the division free of binary-fraction noise.
    const qint64 playedHundredths = std::llround(position / 60.0 * 100.0);
    const qint64 lengthHundredths = std::llround(duration / 60.0 * 100.0);
    if (lengthHundredths == 0)
        return std::nullopt;
    return std::llround(static_cast<double>(playedHundredths) * 100.0 /
                        static_cast<double>(lengthHundredths));
}

} // namespace

std::optional<QString> Caption(double position, double duration) {
    const std::optional<qint64> percentage = Percentage(position, duration);
    if (!percentage)
        return std::nullopt;
    return DesignCaption + QStringLiteral(" - ") + QString::number(*percentage) +
           QLatin1Char('%');
}

} // namespace TitleProgress
