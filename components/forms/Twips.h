#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// Form geometry is given in twips, 1/1440 of a logical inch. Places are computed from the
// screen's logical DPI, the same DPI by which fonts turn points into pixels, so that texts keep
// fitting their places at any DPI setting; Qt's device-pixel ratio maps the result onto the
// screen. Needs the application object.
namespace Twips {

int ToPixels(int twips);

inline QPoint Point(int left, int top) {
    return {ToPixels(left), ToPixels(top)};
}

inline QRect Rect(int left, int top, int width, int height) {
    return {ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height)};
}

// The forms' fonts at 8.25 points. The forms were laid out for Tahoma and MS Sans Serif; where
// those are missing, fonts of about the same width stand in, so that texts fit their places. The
// size is a whole number of pixels no larger than 8.25 points at the logical DPI, so that texts
// grow no faster than the places computed from the same DPI.
QFont FormFont(const QString& family = QStringLiteral("Tahoma"));

} // namespace Twips
