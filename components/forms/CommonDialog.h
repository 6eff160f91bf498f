#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The common dialog: the current file name slot and the Open File dialog. The slot keeps whatever
// is written into it; the dialog starts with it and writes the chosen name back.
class CommonDialog {
public:
    // Reported by ShowOpen when the typist cancels while CancelError is set.
    static constexpr int CancelErrorNumber = 32755;

    // Shows a dialog for the given settings and returns the chosen name, or nothing on cancel.
    // Tests replace the real dialog with a stub of this shape.
    using Shower = std::function<std::optional<QString>(const CommonDialog& settings,
                                                        QWidget* parent)>;

    CommonDialog();

    QString FileName;
    // Pairs of description and patterns, all separated by "|"; patterns within a pair by ";".
    QString Filter;
    // 1-based index of the pair selected when the dialog opens.
    int FilterIndex = 1;
    QString InitDir;
    QString DialogTitle;
    bool CancelError = false;

    // Shows the Open File dialog and waits for the typist. Returns 0 when a name was chosen (now in
    // FileName), CancelErrorNumber on cancel with CancelError set, and 0 on cancel without it.
    int ShowOpen(QWidget* parent);

    void SetShower(Shower shower);

    // The Filter as the dialog's name filters: "description (patterns)" with patterns matching
    // any letter case; the selected one is NameFilters().value(FilterIndex - 1).
    QStringList NameFilters() const;

private:
    Shower shower_;
};
