/*
 * Shows why an open failed in a message box, reusing one that is still visible under the same
 * parent, found by its object name.
 */
#include "OpenFailureMessage.h"

#include "FormControls.h"
#include "Redaction.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

constexpr char BoxNameLatin1[] = "msgOpenFailure";
const QString BoxName = QLatin1String(BoxNameLatin1);

} // namespace

QMessageBox* ShowOpenFailure(QWidget* parent, const QString& reason) {
    QMessageBox* box = nullptr;
    // A hidden box is passed over, and without a parent there is nothing to search, so a new box
    // is made.
    if (parent != nullptr)
        for (QMessageBox* shown : parent->findChildren<QMessageBox*>(BoxName))
            if (shown->isVisible())
                box = shown;
    // Done before the two paths part, so neither can show a password.
    const QString details = Redaction::WithoutPasswords(reason);
    if (box != nullptr) {
        box->setInformativeText(details);
        box->raise();
        return box;
    }
    return FormControls::ShowMessage(
        parent, BoxNameLatin1, QMessageBox::Critical,
        QCoreApplication::translate("OpenFailureMessage", "Warning"),
        QCoreApplication::translate("OpenFailureMessage",
                                    "Error opening file or file does not exist"),
        Qt::WindowModal, details);
}
