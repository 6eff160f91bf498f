#pragma once

#include <QObject>

class QWidget;

// Keeps a non-modal dialog in front of the rest of the program: whenever another window of the
// program becomes active while the dialog is shown, it beeps and gives the focus back to the
// dialog. Windows of other programs, modal dialogs (message boxes) and other kept dialogs are
// left alone, so two kept dialogs never fight over the focus.
class FocusKeeper : public QObject {
    Q_OBJECT

public:
    // Watches for as long as dialog lives; the keeper is a child of it.
    explicit FocusKeeper(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialog_;
};
