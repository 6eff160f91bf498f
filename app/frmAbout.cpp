/*
 * Shows the About dialog and starts the system information tool from it. The constructor sets up a
 * window of fixed size and BuildControls fills it at places given in twips. The System Info button
 * leads to StartSysInfo, which looks for the tool in the registry through GetKeyValue, launches it
 * with Start, and shows one message when no way works.
 */
#include "frmAbout.h"

#include "FormControls.h"
#include "SystemRegistry.h"
#include "Twips.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtEndian>

namespace {

const QString ApplicationTitle = QStringLiteral("Auralis2000");
const QString SharedToolsLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString SharedToolsLocationValue = QStringLiteral("MSINFO");
const QString SystemInfoFileName = QStringLiteral("MSINFO32.EXE");

QLabel* AddPicture(QWidget* parent, const char* objectName, const QString& image,
                   const QRect& place) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QLatin1String(objectName));
    picture->setGeometry(place);
    // Going through QIcon renders the image for the size of its place, where a plain pixmap would
    // keep its own size.
    picture->setPixmap(QIcon(image).pixmap(place.size()));
    return picture;
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    // The dialog deletes itself when closed, so it must be made with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About %1").arg(ApplicationTitle));
    BuildControls();
    // The controls' places are meant for this size: OK ends at 4245 + 1260 = 5505 of 5730 twips
    // across, System Info at 3075 + 345 = 3420 of 3555 down.
    setFixedSize(Twips::ToPixels(5730), Twips::ToPixels(3555));
}

void frmAbout::BuildControls() {
    AddPicture(this, "picIcon", QStringLiteral(":/auralis/Auralis2000.svg"),
               Twips::Rect(120, 120, 540, 540));
    AddPicture(this, "Picture1", QStringLiteral(":/auralis/logo.svg"),
               Twips::Rect(2760, 240, 2295, 855));
    FormControls::AddLabel(this, "lblTitle", ApplicationTitle, Twips::Point(960, 240));
    FormControls::AddLabel(this, "lblVersion",
                           tr("Version %1").arg(QStringLiteral(AURALIS_VERSION)),
                           Twips::Point(960, 720));
    FormControls::AddLabel(
        this, "lblDescription",
        tr("Auralis 2000 Beta Review.  This is the first software package of its kind to be "
           "COMPLETELY developed and tested under Windows 2000."),
        Twips::Rect(960, 1200, 4170, 675));
    FormControls::AddLabel(this, "lblThanks",
                           tr("Written by the Auralis 2000 team at Corvane Software."),
                           Twips::Rect(960, 1920, 4215, 375));

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(Twips::ToPixels(90), Twips::ToPixels(2445), Twips::ToPixels(5550), 2);

    FormControls::AddLabel(this, "lblDisclaimer",
                           tr("This program is provided as is, without warranty of any kind. "
                              "Copyright 2026 Corvane Software."),
                           Twips::Rect(255, 2625, 3870, 825));

    QPushButton* cmdOK =
        FormControls::AddButton(this, "cmdOK", tr("OK"), Twips::Rect(4245, 2625, 1260, 345));
    // Enter presses OK, and the focus set at the end lets the dialog open with the keyboard on it.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);

    QPushButton* cmdSysInfo = FormControls::AddButton(this, "cmdSysInfo", tr("&System Info..."),
                                                      Twips::Rect(4260, 3075, 1245, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    cmdOK->setFocus();
}

// Reads a registry value as text. A missing value and one with empty data are treated alike: value
// is cleared and the result is false.
bool frmAbout::GetKeyValue(const QString& root, const QString& keyName, const QString& valueName,
                           QString& value) {
    const std::optional<SystemRegistry::Value> found =
        SystemRegistry::QueryValue(root, keyName, valueName);
    if (!found || found->data.isEmpty()) {
        value.clear();
        return false;
    }
    switch (found->type) {
    case SystemRegistry::String:
        value = QString::fromUtf8(found->data);
        break;
    case SystemRegistry::DoubleWord:
        // The number is stored with its lowest byte first and read as signed: the bytes 10 00 00
        // 00 (hex) give "16", FF FF FF FF give "-1".
        value = QString::number(qFromLittleEndian<qint32>(found->data.constData()));
        break;
    case SystemRegistry::Binary:
        break;
    }
    return true;
}

// Tries two places in turn. The first value names the program itself; once it is found, a failed
// start ends in the message and the second place is not tried. The second names only a folder, to
// which the file name is added: "/tools" becomes "/tools/MSINFO32.EXE".
void frmAbout::StartSysInfo() {
    QString path;
    if (GetKeyValue(SystemRegistry::LocalMachine, SystemRegistry::SystemInfoKey,
                    SystemRegistry::SystemInfoValue, path)) {
        if (!Start(path))
            ShowUnavailable();
        return;
    }
    if (GetKeyValue(SystemRegistry::LocalMachine, SharedToolsLocationKey, SharedToolsLocationValue,
                    path)) {
        const QString program = path + QLatin1Char('/') + SystemInfoFileName;
        // Checked for existence first, because the folder may be recorded without the tool being
        // in it. A missing file and a failed start both fall through to the message.
        if (QFileInfo::exists(program) && Start(program))
            return;
    }
    ShowUnavailable();
}

bool frmAbout::Start(const QString& program) {
    // Detached, so the tool goes on running after this program ends. The path is passed as the
    // program alone with no arguments, so spaces in it do not split it.
    return QProcess::startDetached(program, {});
}

void frmAbout::ShowUnavailable() {
    FormControls::ShowMessage(this, "msgSysInfo", QMessageBox::NoIcon, windowTitle(),
                              tr("System Information Is Unavailable At This Time"));
}
