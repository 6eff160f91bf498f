#pragma once

#include <QMessageBox>
#include <QString>

class QLabel;
class QPoint;
class QPushButton;
class QRect;

// Controls placed at fixed places on the program's forms (places in pixels; see Twips), named
// as the forms name them so that tests find them.
namespace FormControls {

// A label in the forms' font at place, sized to its text.
QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text, const QPoint& place);
// A word-wrapped label in the forms' font filling place.
QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text, const QRect& place);
// A button in the forms' font that Enter presses only once it is made the form's default button.
QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption,
                       const QRect& place);

// A message with an OK button, shown at once without blocking the caller, that deletes itself
// when closed. Window-modal over parent unless modality says otherwise. details, when given,
// stand below the text in smaller print.
QMessageBox* ShowMessage(QWidget* parent, const char* objectName, QMessageBox::Icon icon,
                         const QString& title, const QString& text,
                         Qt::WindowModality modality = Qt::WindowModal,
                         const QString& details = {});

// Makes a laid-out window as tall as its layout needs at its width, never shorter than it is:
// for a word-wrapped text set while the window is shown, which the window does not grow for by
// itself.
void GrowToFit(QWidget& window);

} // namespace FormControls
