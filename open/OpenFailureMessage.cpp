#include "OpenFailureMessage.h"

#include "FormControls.h"
#include "Redaction.h"

#include <QCoreApplication>

QMessageBox* ShowOpenFailure(QWidget* parent, const QString& reason) {
    QMessageBox* box = FormControls::ShowMessage(
        parent, "msgOpenFailure", QMessageBox::Critical,
        QCoreApplication::translate("OpenFailureMessage", "Warning"),
        QCoreApplication::translate("OpenFailureMessage",
                                    "Error opening file or file does not exist"));
    box->setInformativeText(Redaction::WithoutPasswords(reason));
    return box;
}
