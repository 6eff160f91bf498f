#pragma once

#include <QFont>
#include <QRect>

// Form geometry is given in twips (1/1440 inch); this program lays forms out at 15 twips a pixel.
namespace Twips {

constexpr int ToPixels(int twips) {
    return twips / 15;
}

constexpr QRect Rect(int left, int top, int width, int height) {
    return {ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height)};
}

// The forms' label font; where Tahoma is missing the font system picks its nearest sans.
inline QFont FormFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace Twips
