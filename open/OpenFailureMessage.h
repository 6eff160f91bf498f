#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// Tells the typist that a file or address could not be opened: "Error opening file or file does
// not exist", title "Warning", critical icon, OK. The reason, when known, stands below in smaller
// print. Shown window-modal without blocking the caller; the box deletes itself when closed.
QMessageBox* ShowOpenFailure(QWidget* parent, const QString& reason = {});
