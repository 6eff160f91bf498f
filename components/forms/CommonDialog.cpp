/*
 * Runs the Open File dialog with the settings held in the object's public fields. ShowOpen hands
 * them to shower_, which is ShowFileDialog unless SetShower has replaced it, and stores the name
 * it returns. NameFilters translates the "|" separated Filter for Qt.
 */
#include "CommonDialog.h"

#include "FileNames.h"

#include <QFileDialog>

namespace {

// "*.vox" -> "*.[vV][oO][xX]": this platform's names are case-sensitive, the typist's are not.
QString AnyCasePattern(const QString& pattern) {
    // Qt takes the dot literally, so "*.*" would hide names without an extension.
    if (pattern == QStringLiteral("*.*"))
        return QStringLiteral("*");
    QString result;
    for (const QChar c : pattern) {
        // Characters without two cases stay as they are: "*.mp3" becomes "*.[mM][pP]3".
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            result += c;
    }
    return result;
}

std::optional<QString> ShowFileDialog(const CommonDialog& settings, QWidget* parent) {
    QFileDialog dialog(parent, settings.DialogTitle, settings.InitDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already name their patterns; the any-case forms would only confuse.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = settings.NameFilters();
    dialog.setNameFilters(filters);
    // For an index outside the list, value() gives an empty string instead of failing.
    dialog.selectNameFilter(filters.value(settings.FilterIndex - 1));
    if (!settings.FileName.isEmpty())
        dialog.selectFile(settings.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The dialog shows bytes that are not UTF-8 as replacement characters.
    return FileNames::Recover(dialog.selectedFiles().constFirst());
}

} // namespace

CommonDialog::CommonDialog() : shower_(ShowFileDialog) {}

int CommonDialog::ShowOpen(QWidget* parent) {
    const std::optional<QString> chosen = shower_(*this, parent);
    // On cancel FileName keeps what it held before.
    if (!chosen)
        return CancelError ? CancelErrorNumber : 0;
    FileName = *chosen;
    return 0;
}

void CommonDialog::SetShower(Shower shower) {
    shower_ = std::move(shower);
}

QStringList CommonDialog::NameFilters() const {
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // A last description without patterns is dropped. "Audio|*.wav;*.vox" gives the one filter
    // "Audio (*.[wW][aA][vV] *.[vV][oO][xX])".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << AnyCasePattern(pattern.trimmed());
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}
