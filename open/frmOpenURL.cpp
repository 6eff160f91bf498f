/*
 * Builds the dialog for typing a name or address, with its controls at fixed places given in
 * twips, and acts on its three buttons. OK checks the length of the text and passes it to
 * OpenTypedName, Browse goes on to ShowOpenDialog, and Cancel just closes. They work on the one
 * OpeningContext held by reference, which must therefore outlive the dialog.
 */
#include "frmOpenURL.h"

#include "FormControls.h"
#include "Twips.h"
#include "mod_AuralisAPI.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <limits>

namespace {

// The longest name typed or pasted that is opened.
constexpr int MaxNameLength = 32767;

// Fixes the row and size the buttons share, so a caller gives just the left edge in twips. At a
// width of 1215, the edges 960, 2280 and 3600 leave gaps of 105.
QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption, int left) {
    return FormControls::AddButton(parent, objectName, caption, Twips::Rect(left, 1680, 1215, 350));
}

} // namespace

frmOpenURL::frmOpenURL(mod_AuralisAPI::OpeningContext& context)
    : KeptDialog(context.window), context_(context) {
    setObjectName(QStringLiteral("frmOpenURL"));
    setWindowTitle(tr("Open"));
    BuildControls();
    setFixedSize(Twips::ToPixels(4995), Twips::ToPixels(2205));
    // Needs the size set above: subtracting the dialog's own centre puts its middle on the
    // window's middle.
    if (context.window != nullptr)
        move(context.window->frameGeometry().center() - rect().center());
}

void frmOpenURL::BuildControls() {
    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setGeometry(Twips::Rect(120, 240, 495, 495));
    picIcon->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(picIcon->size()));

    FormControls::AddLabel(this, "lblMessage",
                           tr("Type the address of a media file (on the Internet or your "
                              "computer) and the player will open it for you"),
                           Twips::Rect(720, 240, 3975, 495));

    QLabel* lblOpen = FormControls::AddLabel(this, "lblOpen", tr("Open:"), Twips::Point(240, 1150));

    cmbOpenURL_ = new QComboBox(this);
    cmbOpenURL_->setObjectName(QStringLiteral("cmbOpenURL"));
    cmbOpenURL_->setEditable(true);
    // Without this, Enter would add the typed text to the combo box's list.
    cmbOpenURL_->setInsertPolicy(QComboBox::NoInsert);
    cmbOpenURL_->setGeometry(Twips::Rect(720, 1080, 4095, 315));
    lblOpen->setBuddy(cmbOpenURL_);

    QPushButton* cmdOK = AddButton(this, "cmdOK", tr("OK"), 960);
    QPushButton* cmdCancel = AddButton(this, "cmdCancel", tr("&Cancel"), 2280);
    QPushButton* cmdBrowse = AddButton(this, "cmdBrowse", tr("B&rowse..."), 3600);
    // Tab goes from the text to Browse, Cancel and OK, the reverse of the buttons' order from left
    // to right.
    setTabOrder(cmbOpenURL_, cmdBrowse);
    setTabOrder(cmdBrowse, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);
    cmbOpenURL_->setFocus();

    // Longer texts than any name are taken in whole and refused, rather than cut and opened.
    cmbOpenURL_->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        const QString text = cmbOpenURL_->currentText();
        // A text of exactly 32767 characters still passes; a longer one leaves the dialog open
        // with the text in place to be shortened.
        if (text.size() > MaxNameLength) {
            FormControls::ShowMessage(
                this, "msgNameTooLong", QMessageBox::Warning, windowTitle(),
                tr("This name is too long to open: at most %L1 characters.").arg(MaxNameLength));
            return;
        }
        mod_AuralisAPI::OpenTypedName(text, context_);
        close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        close();
        mod_AuralisAPI::ShowOpenDialog(context_);
    });
}
