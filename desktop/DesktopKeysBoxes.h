#pragma once

#include "CustomShortcutsStore.h"

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// The boxes in which DesktopKeys tells and asks the typist. Each is shown at once, not modal (the
// typist goes on working), over parent, and deletes itself when closed; a box deleted with its
// parent calls nothing. GUI thread.
namespace DesktopKeysBoxes {

// A notice with OK and a button that opens the Keys on This Desktop dialog through showDialog.
QMessageBox* Notice(QWidget* parent, const QString& text, const std::function<void()>& showDialog);

// Asks whether to add GNOME shortcuts; answered gets true for Yes, false for No or closing.
QMessageBox* OfferGnome(QWidget* parent, const QString& text,
                        const std::function<void(bool)>& answered);

// Says which keys of the GNOME shortcuts about to be added already run shortcuts of the
// typist's own, and lets them choose: chosen gets true to add the shortcuts with those keys all
// the same, false to add them without those keys. Cancel or closing adds nothing and calls
// nothing.
QMessageBox* AskAboutClashes(QWidget* parent, const QList<CustomShortcutsStore::Clash>& clashes,
                             const std::function<void(bool)>& chosen);

} // namespace DesktopKeysBoxes
