/*
 * Each dialog gets its own application-wide event filter, which answers the activation of another
 * of the program's windows by raising and activating the dialog again. The filter is the dialog's
 * child, so it is removed and destroyed along with it. Esc is swallowed before QDialog can turn it
 * into a reject.
 */
#include "KeptDialog.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Watches every window activation of the program on behalf of one dialog.
class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(KeptDialog* dialog) : QObject(dialog), dialog_(dialog) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window == dialog_ || !dialog_->isVisible() ||
            qobject_cast<KeptDialog*>(window) != nullptr ||
            QApplication::activeModalWidget() != nullptr)
            return false;
        QApplication::beep();
        dialog_->raise();
        dialog_->activateWindow();
        // The event is only observed: the other window still receives its activation before the
        // focus moves back.
        return false;
    }

private:
    KeptDialog* dialog_;
};

} // namespace

KeptDialog::KeptDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    new FocusKeeper(this);
}

void KeptDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
