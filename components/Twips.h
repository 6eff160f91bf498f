#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QPoint>
#include <QRect>

// Form geometry is given in twips (1/1440 inch); this program lays forms out at 15 twips a pixel.
namespace Twips {

constexpr int ToPixels(int twips) {
    return twips / 15;
}

constexpr QPoint Point(int left, int top) {
    return {ToPixels(left), ToPixels(top)};
}

constexpr QRect Rect(int left, int top, int width, int height) {
    return {ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height)};
}

// The forms' fonts at 8.25 points. The forms were laid out for Tahoma and MS Sans Serif; where
// those are missing, fonts of about the same width stand in, so that texts fit their places.
inline QFont FormFont(const QString& family = QStringLiteral("Tahoma")) {
    QFont font;
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(8.25);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace Twips
