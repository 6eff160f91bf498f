#include "ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

ScreenFit::ScreenFit(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

void ScreenFit::Fit(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // The window manager's frame, once known (nothing before the first show).
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize room = (area.size() - frame).expandedTo(window.minimumSize());
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(window.size().boundedTo(room));
    const QRect placed = window.frameGeometry();
    const QPoint inside(
        std::clamp(placed.x(), area.left(), std::max(area.left(), area.right() + 1 - placed.width())),
        std::clamp(placed.y(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height())));
    if (inside != placed.topLeft())
        window.move(inside);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        // Once the window has placed and sized itself (a dialog centres itself over its parent
        // in its own show event, a message box takes its size there).
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen && type != Qt::Desktop)
            QMetaObject::invokeMethod(
                widget, [widget] { Fit(*widget); }, Qt::QueuedConnection);
    }
    return false;
}
