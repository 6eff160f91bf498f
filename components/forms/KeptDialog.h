#pragma once

#include <QDialog>

// A non-modal dialog that keeps the typist's attention: whenever another window of the program
// becomes active while it is shown, it beeps and takes the focus back. Windows of other programs,
// modal dialogs (message boxes) and other kept dialogs are left alone, so two kept dialogs never
// fight over the focus. Esc does not close it; it deletes itself when closed.
class KeptDialog : public QDialog {
    Q_OBJECT

public:
    explicit KeptDialog(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
