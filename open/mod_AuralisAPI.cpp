/*
 * Takes a name from the command line, the Open URL dialog or the Open File dialog to the main
 * window's file box. The routes put it into cmndlg.FileName and meet in OpenName, which cancels a
 * download under way, announces the name and then either writes it to the file box or starts a VOX
 * conversion. A conversion ends later, from the event loop, and its handler writes the WAVE file's
 * name. ConvertVoxAndOpen reads the slot, not a parameter, so the slot must still hold the name
 * when it runs.
 */
#include "mod_AuralisAPI.h"

#include "Addresses.h"
#include "CommonDialog.h"
#include "NameRules.h"
#include "VoxDownload.h"
#include "frmOpenURL.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace mod_AuralisAPI {

// Descriptions and patterns alternate between the bars; a pair added before the Vox pair would
// shift what OpenFilterIndex selects.
const QString OpenFilter = QStringLiteral(
    "All Files (*.*)|*.*|Audio Files (*.wav,*.snd,*.au,*.aif,*.aifc,*.aiff,*.wma)|*.wav;*.snd;"
    "*.au;*.aif;*.aifc;*.aiff;*.wma|Vox Files (*.vox)|*.vox|Mpeg Files (*.mpeg, *.mpg, *.mp3)|"
    "*.mpeg; *.mpg; *.mp3|QuickTime Files (*.mov, *.qt)|*.mov; *.qt|Windows Media Files (*.asf, "
    "*.wm, *.wma, *.wmv)|*.asf; *.wm; *.wma; *.wmv");

namespace {

// The first of these that exists: the program's folder + /Downloads, the typist's Downloads
// folder, the home folder.
QString OpenDialogFolder() {
    const QStringList candidates{
        QCoreApplication::applicationDirPath() + QStringLiteral("/Downloads"),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    return QDir::homePath();
}

void OpenName(const QString& name, OpeningContext& context) {
    // The pointer is null once a finished download has been deleted. A cancelled one sends neither
    // signal, so it cannot write to the file box after the newer name.
    if (context.download)
        context.download->Cancel();
    context.NameOpened(name);
    if (NameRules::IsVoxName(name))
        ConvertVoxAndOpen(context);
    else
        context.WriteFileBox(name);
}

} // namespace

void ProcessCommandLine(const QString& commandLine, OpeningContext& context) {
    OpenTypedName(commandLine, context);
}

void OpenTypedName(const QString& text, OpeningContext& context) {
    context.cmndlg.FileName = NameRules::StripQuotes(text);
    // Trimmed just for the test; the name is opened with its blanks.
    if (!context.cmndlg.FileName.trimmed().isEmpty())
        OpenSelectedFile(context);
}

void OpenSelectedFile(OpeningContext& context) {
    OpenName(context.cmndlg.FileName, context);
    // Cleared only after the call, because OpenName holds a reference to the slot and a VOX
    // conversion reads it again.
    context.cmndlg.FileName.clear();
}

void ShowOpenDialog(OpeningContext& context) {
    CommonDialog& dialog = context.cmndlg;
    dialog.CancelError = true;
    dialog.Filter = OpenFilter;
    dialog.FilterIndex = OpenFilterIndex;
    dialog.InitDir = OpenDialogFolder();
    if (dialog.ShowOpen(context.window) == CommonDialog::CancelErrorNumber)
        return;
    OpenName(dialog.FileName, context);
}

void ShowOpenUrlDialog(OpeningContext& context) {
    (new frmOpenURL(context))->show();
}

void ConvertVoxAndOpen(OpeningContext& context) {
    const QString name = context.cmndlg.FileName;
    const QUrl url(name);
    // A plain path such as /a/b.vox becomes a file: URL, so that VoxDownload takes it as local.
    const QUrl address =
        Addresses::IsWebAddress(name) || url.isLocalFile() ? url : QUrl::fromLocalFile(name);
    auto* conversion = new VoxDownload(address, context.window);
    context.download = conversion;
    QObject::connect(conversion, &VoxDownload::Converted, conversion,
                     [&context](const QString& wave) { context.WriteFileBox(wave); });
    QObject::connect(conversion, &VoxDownload::Failed, conversion,
                     [&context](const QString& reason) { context.ReportFailure(reason); });
}

} // namespace mod_AuralisAPI
