#include "OpenFailureMessage.h"

#include <QCoreApplication>
#include <QMessageBox>

QMessageBox* ShowOpenFailure(QWidget* parent, const QString& reason) {
    auto* box = new QMessageBox(
        QMessageBox::Critical, QCoreApplication::translate("OpenFailureMessage", "Warning"),
        QCoreApplication::translate("OpenFailureMessage",
                                    "Error opening file or file does not exist"),
        QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("msgOpenFailure"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}
