#pragma once

#include <QWidget>

class DictationList;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

// The dictation list's window: a window of its own beside the main window, not modal. The table
// of dictations (sorted as the list is, by any column the typist clicks; filtered by status),
// the watched folders with Add and Remove, the Done folder with a chooser and None, and for the
// chosen dictation Mark Done, its priority, its note, and Import for one on a recorder. An empty
// table says what to do in its place. Double-click or Enter on a row asks for the file to be
// opened (OpenRequested); the program opens it through its opening routines. Its place and size
// and its columns' widths are kept between runs (written as it hides). Shows the list's
// problems; GUI thread.
class frmDictationList : public QWidget {
    Q_OBJECT

public:
    // list must outlive the window.
    explicit frmDictationList(DictationList& list, QWidget* parent = nullptr);

    // The path of the row chosen; empty for none.
    QString ChosenPath() const;

Q_SIGNALS:
    void OpenRequested(const QString& path);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildTable();
    void ShowFolders();
    void ShowDoneFolder();
    void ChooseDoneFolder();
    void SetDoneFolder(const QString& folder);
    void ShowEmptyText();
    void ChosenChanged();
    void AddFolder();
    void RemoveFolder();
    void MarkDone();
    void Import();
    void FolderProblem(const QString& folder, const QString& text);
    void Warn(const QString& text);

    DictationList& list_;
    QComboBox* cmbShow_;
    QTableView* tblDictations_;
    QListWidget* lstFolders_;
    QPushButton* cmdAddFolder_;
    QPushButton* cmdRemoveFolder_;
    QLineEdit* txtDoneFolder_;
    QLineEdit* txtTypist_;
    QPushButton* cmdDoneFolder_;
    QPushButton* cmdNoDoneFolder_;
    QLabel* lblEmpty_;
    QPushButton* cmdMarkDone_;
    QComboBox* cmbPriority_;
    QLineEdit* txtNote_;
    QPushButton* cmdImport_;
    QLabel* lblProblems_;
    QHash<QString, QString> problems_;
};
