#include "VideoPlace.h"

#include <algorithm>
#include <array>

namespace {

enum class Side { Right, Left, Below, Above };

// The room the side leaves in the area, as an empty rectangle when there is none.
QRect Room(const QRect& area, const QRect& keepClear, Side side) {
    switch (side) {
    case Side::Right:
        return area & QRect(QPoint(keepClear.right() + 1, area.top()), area.bottomRight());
    case Side::Left:
        return area & QRect(area.topLeft(), QPoint(keepClear.left() - 1, area.bottom()));
    case Side::Below:
        return area & QRect(QPoint(area.left(), keepClear.bottom() + 1), area.bottomRight());
    case Side::Above:
        return area & QRect(area.topLeft(), QPoint(area.right(), keepClear.top() - 1));
    }
    return {};
}

// The wanted size where it fits the room, else the largest of its shape that does.
QSize Fitted(const QSize& wanted, const QRect& room) {
    if (room.isEmpty())
        return {0, 0};
    if (room.width() >= wanted.width() && room.height() >= wanted.height())
        return wanted;
    return wanted.scaled(room.size(), Qt::KeepAspectRatio);
}

// The wanted start of a length, moved as little as keeps the length within low..high.
int Along(int wanted, int low, int high, int length) {
    return std::clamp(wanted, low, std::max(low, high + 1 - length));
}

// The window against keepClear on that side, level with its top or left edge where the room
// allows.
QRect Placed(const QRect& room, const QRect& keepClear, Side side, const QSize& size) {
    const int y = Along(keepClear.top(), room.top(), room.bottom(), size.height());
    const int x = Along(keepClear.left(), room.left(), room.right(), size.width());
    switch (side) {
    case Side::Right:
        return {QPoint(room.left(), y), size};
    case Side::Left:
        return {QPoint(room.right() + 1 - size.width(), y), size};
    case Side::Below:
        return {QPoint(x, room.top()), size};
    case Side::Above:
        return {QPoint(x, room.bottom() + 1 - size.height()), size};
    }
    return {};
}

qint64 AreaOf(const QSize& size) {
    return qint64(size.width()) * size.height();
}

} // namespace

QRect VideoPlace::Beside(const QRect& area, const QRect& keepClear, const QSize& wanted,
                         const QSize& smallest) {
    // In order of preference: a later side wins only with a larger window.
    constexpr std::array Sides{Side::Right, Side::Left, Side::Below, Side::Above};
    Side best = Side::Right;
    QSize bestSize(0, 0);
    for (const Side side : Sides) {
        const QSize size = Fitted(wanted, Room(area, keepClear, side));
        if (AreaOf(size) > AreaOf(bestSize)) {
            best = side;
            bestSize = size;
        }
    }
    if (bestSize.width() < smallest.width() || bestSize.height() < smallest.height()) {
        const QSize size = smallest.boundedTo(area.size());
        return {area.bottomRight() - QPoint(size.width() - 1, size.height() - 1), size};
    }
    return Placed(Room(area, keepClear, best), keepClear, best, bestSize);
}
