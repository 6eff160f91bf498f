#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the one-line note of a flag about to be set at a spot already chosen (the position
// when the typist asked, not when they finish typing). Not modal: the program plays on behind
// it. GUI thread.
class frmFlagNote : public QDialog {
    Q_OBJECT

public:
    // spot: the flag's place as the typist reads it (a time mark).
    explicit frmFlagNote(const QString& spot, QWidget* parent = nullptr);

    QString Note() const;

private:
    QLineEdit* note_;
};
