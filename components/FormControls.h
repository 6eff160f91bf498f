#pragma once

#include <QString>

class QLabel;
class QPoint;
class QPushButton;
class QRect;
class QWidget;

// Controls placed at fixed places on the program's forms (places in pixels; see Twips), named
// as the forms name them so that tests find them.
namespace FormControls {

// A label in the forms' font at place, sized to its text.
QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text, const QPoint& place);
// A word-wrapped label in the forms' font filling place.
QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text, const QRect& place);
// A button that Enter presses only once it is made the form's default button.
QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption,
                       const QRect& place);

} // namespace FormControls
