/*
 * Shows a dialog with two amounts in seconds, for rewinding and fast forwarding, and carries them
 * between the settings and two text boxes. The constructor builds the controls before LoadAmounts
 * fills them, since filling uses the box pointers. OK and Apply both go through SaveProfile, which
 * checks both boxes before storing either and emits ProfileSaved only after a successful save. An
 * event filter on the boxes selects their text on focus and screens the keys typed into the rewind
 * box.
 */
#include "frmProfile.h"

#include "FormControls.h"
#include "SettingsAccess.h"
#include "Twips.h"
#include "mod_RegistryAPI.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QTimer>

namespace {

// The limit for typed text; ShowAmount raises it for a box whose amount in force needs more
// digits.
constexpr int AmountMaxLength = 4;
// The tab control's page starts below its tab row; the frames' places count from the control.
constexpr int TabRowTwips = 360;

QLineEdit* AddAmountBox(QWidget* parent, const char* objectName) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setMaxLength(AmountMaxLength);
    box->setGeometry(Twips::Rect(2280, 720, 495, 285));
    return box;
}

QGroupBox* AddFrame(QWidget* page, const char* objectName, const QString& title, int top,
                    int height) {
    auto* frame = new QGroupBox(title, page);
    frame->setObjectName(QLatin1String(objectName));
    // top counts from the tab control: 480 becomes 120 on the page, and 1680 becomes 1320, just
    // below the first frame's end at 1215.
    frame->setGeometry(Twips::Rect(120, top - TabRowTwips, 5415, height));
    return frame;
}

QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption, int left) {
    return FormControls::AddButton(parent, objectName, caption, Twips::Rect(left, 3360, 1215, 375));
}

// Keys whose character reaches the rewind box: the digits, plus the keys that edit or move
// rather than type (Delete, Tab, Enter) and keys that type nothing at all.
bool PassesDigitFilter(const QKeyEvent& key) {
    // Decided by key code before the text is looked at, because Delete, Tab and Enter can carry a
    // control character that the digit test would refuse. Backspace is refused outright.
    switch (key.key()) {
    case Qt::Key_Backspace:
        return false;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    if (text.isEmpty())
        return true;
    // The text is not empty here, so front() is valid. Comparing with 0 to 9 also refuses the
    // digits of other scripts, which QChar::isDigit would accept.
    const QChar c = text.front();
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

frmProfile::frmProfile(QWidget* mainWindow) : KeptDialog(mainWindow) {
    setObjectName(QStringLiteral("frmProfile"));
    setWindowTitle(tr("Typist Profile"));
    BuildControls();
    setFixedSize(Twips::ToPixels(5850), Twips::ToPixels(3810));
    // Placed relative to the main window, which must therefore not be null.
    move(mainWindow->pos() + QPoint(Twips::ToPixels(220), Twips::ToPixels(220)));
    LoadAmounts();
}

void frmProfile::BuildControls() {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabTypistPlayerSettings"));
    tabs->setFont(Twips::FormFont(QStringLiteral("MS Sans Serif")));
    tabs->setGeometry(Twips::Rect(120, 120, 5655, 3135));
    // One tab: its header is no stop of the keyboard's way through the dialog.
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, tr("Typist Player Settings"));

    QGroupBox* rewind = AddFrame(page, "frameRewind", tr("Rewind Settings"), 480, 1095);
    FormControls::AddLabel(rewind, "lblRewindDesc",
                           tr("You can change the amount your program Rewind's here."),
                           Twips::Point(720, 360));
    FormControls::AddLabel(rewind, "Label2", tr("Amount (in seconds):"), Twips::Point(720, 730));
    txtRewindAmount_ = AddAmountBox(rewind, "txtRewindAmount");

    QGroupBox* fastForward = AddFrame(page, "frameFastForward", tr("Fast Forward"), 1680, 1215);
    FormControls::AddLabel(fastForward, "lblFastForwardDesc",
                           tr("You can change the amount your program Fast Forward's here."),
                           Twips::Point(720, 360));
    FormControls::AddLabel(fastForward, "Label1", tr("Amount (in seconds):"),
                           Twips::Point(720, 730));
    txtFastForwardAmount_ = AddAmountBox(fastForward, "txtFastForwardAmount");

    cmdOK_ = AddButton(this, "cmdOK", tr("&OK"), 1920);
    // Enter pressed in one of the boxes acts as OK.
    cmdOK_->setDefault(true);
    cmdCancel_ = AddButton(this, "cmdCancel", tr("&Cancel"), 3240);
    cmdApply_ = AddButton(this, "cmdApply", tr("&Apply"), 4560);

    // Each pair continues from the one before, so the calls must stay in this order to give
    // rewind, fast forward, OK, Cancel, Apply.
    setTabOrder(txtRewindAmount_, txtFastForwardAmount_);
    setTabOrder(txtFastForwardAmount_, cmdOK_);
    setTabOrder(cmdOK_, cmdCancel_);
    setTabOrder(cmdCancel_, cmdApply_);

    for (QLineEdit* box : {txtRewindAmount_, txtFastForwardAmount_}) {
        box->installEventFilter(this);
        // textChanged also fires when the program sets the text, so filling the boxes enables
        // Apply as well.
        connect(box, &QLineEdit::textChanged, cmdApply_, [this] { cmdApply_->setEnabled(true); });
    }
    // After a failed save the dialog stays open with the typed text, so that it can be corrected.
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        if (SaveProfile())
            close();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::close);
    // Apply stays enabled when saving fails, so it can be pressed again without another edit.
    connect(cmdApply_, &QPushButton::clicked, this, [this] {
        if (SaveProfile())
            cmdApply_->setEnabled(false);
    });
}

void frmProfile::LoadAmounts() {
    ShowAmount(*txtFastForwardAmount_, SettingsSchema::FastForward);
    ShowAmount(*txtRewindAmount_, SettingsSchema::Rewind);
    // Must follow both ShowAmount calls, whose setText has just enabled the button through
    // textChanged.
    cmdApply_->setEnabled(false);
    txtRewindAmount_->setFocus();
}

void frmProfile::ShowAmount(QLineEdit& box, const SettingsSchema::AmountKey& key) {
    // The stored text as typed, unless it is not the amount in force (a hand-edited value that
    // counts as 4, or one too long for the box): then the amount in force, shown whole.
    QString text = SettingsSchema::Text(key);
    if (!mod_RegistryAPI::ToWholeSeconds(text) || text.size() > AmountMaxLength) {
        text = QString::number(SettingsSchema::Read(key));
        // Raised before setText, which would otherwise cut the text: an amount of 86400 needs a
        // limit of 5, while 30 keeps the usual 4.
        box.setMaxLength(std::max<int>(AmountMaxLength, static_cast<int>(text.size())));
    }
    box.setText(text);
}

// Returns true only when both amounts are valid and stored. The rewind box is checked first, and
// only the first problem found is shown.
bool frmProfile::SaveProfile() {
    using mod_RegistryAPI::ToWholeSeconds;
    if (!ToWholeSeconds(txtRewindAmount_->text())) {
        ShowProblem(tr("The rewind amount must be a number of seconds from 0 up, in digits (a "
                       "fraction counts as the nearest whole second)."));
        return false;
    }
    if (!ToWholeSeconds(txtFastForwardAmount_->text())) {
        ShowProblem(tr("The fast forward amount must be a number of seconds from 0 up, in digits "
                       "(a fraction counts as the nearest whole second)."));
        return false;
    }
    // Stores the text as typed, not the rounded number, which is why ShowAmount can show the same
    // text again. Both amounts go into one batch with a single Save.
    if (!SettingsSchema::Batch()
             .Set(SettingsSchema::FastForward, txtFastForwardAmount_->text())
             .Set(SettingsSchema::Rewind, txtRewindAmount_->text())
             .Save()) {
        ShowProblem(tr("The amounts could not be stored in the settings file."));
        return false;
    }
    // Emitted before the OK handler closes the dialog, so directly connected slots run while it is
    // still open.
    Q_EMIT ProfileSaved();
    return true;
}

void frmProfile::ShowProblem(const QString& text) {
    FormControls::ShowMessage(this, "msgProfileProblem", QMessageBox::Warning, windowTitle(), text);
}

// Returning true swallows the event and false lets the box handle it. Watched objects other than
// line edits pass untouched.
bool frmProfile::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress && box == txtRewindAmount_) {
        // The result is negated: 7 passes the filter, so false is returned and the box gets it,
        // while x is swallowed. Only key presses are screened, so text pasted from the context
        // menu can still hold other characters, and SaveProfile has to check it.
        return !PassesDigitFilter(*static_cast<QKeyEvent*>(event));
    }
    return false;
}
