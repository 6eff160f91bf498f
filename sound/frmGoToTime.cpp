#include "frmGoToTime.h"

#include "FormControls.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmGoToTime::frmGoToTime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGoToTime"));
    setWindowTitle(tr("Go to Time"));
    auto* prompt = new QLabel(tr("&Time (1:02, 01:02:03.5, 62 seconds, -5 or +5 from here):"), this);
    txtTime = new QLineEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    prompt->setBuddy(txtTime);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmGoToTime::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(txtTime, &QLineEdit::textEdited, lblMessage, &QLabel::clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(txtTime);
    layout->addWidget(lblMessage);
    layout->addWidget(buttons);
}

void frmGoToTime::accept() {
    QString cause;
    m_target = TimeEntry::Parse(txtTime->text(), cause);
    if (!m_target) {
        lblMessage->setText(cause);
        FormControls::GrowToFit(*this);
        txtTime->selectAll();
        txtTime->setFocus();
        return;
    }
    QDialog::accept();
}
