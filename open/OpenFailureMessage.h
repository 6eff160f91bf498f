#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// Tells the typist that a file or address could not be opened: "Error opening file or file does
// not exist", title "Warning", critical icon, OK. The reason, when known, stands below in smaller
// print. Shown window-modal without blocking the caller; the box deletes itself when closed.
// While parent shows such a box already, that box shows the newest reason instead of a second
// box (a burst of failed hand-overs leaves one box).
QMessageBox* ShowOpenFailure(QWidget* parent, const QString& reason = {});
