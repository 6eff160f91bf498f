/*
 * An application-wide event filter sees each widget's WindowActivate and, unless a check exempts
 * that window, raises and reactivates the dialog; it never consumes the event.
 */
#include "FocusKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
const char* const KeptProperty = "auralisFocusKept";
}

FocusKeeper::FocusKeeper(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
    // Marks the dialog so that other keepers' filters let it become active.
    dialog->setProperty(KeptProperty, true);
    qApp->installEventFilter(this);
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window == dialog_ || !dialog_->isVisible() ||
        window->property(KeptProperty).toBool() || QApplication::activeModalWidget() != nullptr)
        return false;
    QApplication::beep();
    dialog_->raise();
    dialog_->activateWindow();
    return false;
}
