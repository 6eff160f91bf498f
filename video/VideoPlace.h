#pragma once

#include <QRect>
#include <QSize>

// Where the video window first opens: beside the main window on the main window's screen, so
// that the main window's file box and slider stay in view. Pure arithmetic on outer (framed)
// rectangles in the screen's coordinates.
namespace VideoPlace {

// The place for a window of the wanted size inside the area (the screen less its panels) that
// leaves keepClear uncovered: right of it, else left of it, at the wanted size and level with its
// top where that fits. Where neither side has the room, the side of the four (right, left, below,
// above) that holds the largest window of the wanted shape, touching keepClear. Where even that
// is smaller than smallest (keepClear fills the area), the smallest size in the area's
// bottom-right corner: the least of the main window covered, its top left in view.
QRect Beside(const QRect& area, const QRect& keepClear, const QSize& wanted, const QSize& smallest);

} // namespace VideoPlace
