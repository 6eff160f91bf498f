#pragma once

#include "CustomShortcutsStore.h"

#include <QDialog>
#include <QMap>

class DesktopKeys;
class QLabel;
class QPushButton;
class QTreeWidget;

// The Keys on This Desktop dialog: what makes the program's keys reach it from other programs
// (its own grabs, the desktop's portal, GNOME shortcuts, or nothing), each action with its key
// as the desktop reported it ("not bound" where the portal bound none, "stale" for a GNOME
// shortcut that runs the program from another place) and its command (a GNOME shortcut's as
// stored), and the buttons that add or remove the GNOME shortcuts where GNOME is the desktop.
// Sized to show the whole list. Not modal; deletes itself when closed. GUI thread.
class frmDesktopKeys : public QDialog {
    Q_OBJECT

public:
    // keys must outlive the dialog.
    frmDesktopKeys(DesktopKeys& keys, QWidget* parent);

    // Shows keys' state as it is now.
    void ShowState();

private:
    // The GNOME shortcuts of this program by action id.
    using GnomeEntries = QMap<QString, CustomShortcutsStore::Entry>;

    void BuildControls();
    // What holds the keys now, in a few sentences.
    QString StateText(const GnomeEntries& gnome) const;
    // The Key column: the key that runs the shortcut's action and where it is not bound.
    QString KeyText(const DesktopShortcut& shortcut,
                    const CustomShortcutsStore::Entry* gnome) const;
    // Large enough to show the whole list where the screen has room; never smaller once shown.
    void FitToContents();
    void ShowOutcome(const QString& problem, const QString& done);

    DesktopKeys& keys_;
    QLabel* lblState_ = nullptr;
    QTreeWidget* lstKeys_ = nullptr;
    QLabel* lblOutcome_ = nullptr;
    QPushButton* cmdAddGnome_ = nullptr;
    QPushButton* cmdRemoveGnome_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};
