/*
 * Turns twips and the forms' point size into pixels by the primary screen's vertical logical DPI,
 * read afresh at each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Twips {
namespace {

double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

int ToPixels(int twips) {
    constexpr double TwipsPerInch = 1440;
    // Rounds to the nearest pixel: at 96 DPI, 100 twips are 6.67 and give 7.
    return static_cast<int>(std::lround(twips * LogicalDpi() / TwipsPerInch));
}

QFont FormFont(const QString& family) {
    constexpr double FormPoints = 8.25;
    constexpr double PointsPerInch = 72;
    QFont font;
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    // At 96 DPI this is exactly 11; at 120 DPI, 13.75 becomes 13.
    font.setPixelSize(static_cast<int>(std::floor(FormPoints * LogicalDpi() / PointsPerInch)));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace Twips
