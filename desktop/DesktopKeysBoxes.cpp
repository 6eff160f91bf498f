/*
 * Builds message boxes that report through callbacks, since nothing here waits for an answer. Each
 * public function takes a hidden box from Show, adds and connects its buttons and only then shows
 * it. The connections have the box as their context and end with it.
 */
#include "DesktopKeysBoxes.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace DesktopKeysBoxes {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DesktopKeysBoxes", text);
}

// The box comes back hidden and without buttons, so that callers can finish it first. It deletes
// itself on closing, so a pointer kept for longer must be a guarded one such as QPointer.
QMessageBox* Show(QWidget* parent, const char* objectName, QMessageBox::Icon icon,
                  const QString& text) {
    auto* box =
        new QMessageBox(icon, tr("Keys on This Desktop"), text, QMessageBox::NoButton, parent);
    box->setObjectName(QLatin1String(objectName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    return box;
}

} // namespace

QMessageBox* Notice(QWidget* parent, const QString& text, const std::function<void()>& showDialog) {
    QMessageBox* box = Show(parent, "msgDesktopKeysNotice", QMessageBox::Information, text);
    QPushButton* dialog = box->addButton(tr("&Keys on This Desktop..."), QMessageBox::ActionRole);
    dialog->setObjectName(QStringLiteral("cmdShowDesktopKeys"));
    // OK as the default button makes Enter dismiss the notice instead of opening the dialog.
    box->setDefaultButton(box->addButton(QMessageBox::Ok));
    QObject::connect(dialog, &QPushButton::clicked, box, showDialog);
    box->show();
    return box;
}

QMessageBox* OfferGnome(QWidget* parent, const QString& text,
                        const std::function<void(bool)>& answered) {
    QMessageBox* box = Show(parent, "msgDesktopKeysOffer", QMessageBox::Question, text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // finished comes for a button and for closing alike; whatever is not Yes counts as no.
    QObject::connect(box, &QMessageBox::finished, box,
                     [answered](int answer) { answered(answer == QMessageBox::Yes); });
    box->show();
    return box;
}

QMessageBox* AskAboutClashes(QWidget* parent, const QList<CustomShortcutsStore::Clash>& clashes,
                             const std::function<void(bool)>& chosen) {
    QStringList keys;
    for (const CustomShortcutsStore::Clash& clash : clashes)
        keys << tr("%1 (%2) runs your shortcut \"%3\"")
                    .arg(QKeySequence(clash.shortcut.preferred).toString(QKeySequence::NativeText),
                         clash.shortcut.description, clash.theirs);
    QMessageBox* box =
        Show(parent, "msgGnomeClashes", QMessageBox::Warning,
             tr("Some of these keys are in use already: %1. Auralis 2000 can add its "
                "shortcuts without those keys (you can give them others in GNOME's "
                "Settings), or with them, so that one key has two shortcuts.")
                 .arg(QLocale().createSeparatedList(keys)));
    // Both buttons have the accept role, so the role could not tell them apart and each click is
    // connected by itself. Cancel has no connection, which leaves chosen uncalled.
    QPushButton* without = box->addButton(tr("Add &Without Those Keys"), QMessageBox::AcceptRole);
    without->setObjectName(QStringLiteral("cmdAddWithout"));
    QPushButton* anyway = box->addButton(tr("Add &Anyway"), QMessageBox::AcceptRole);
    anyway->setObjectName(QStringLiteral("cmdAddAnyway"));
    box->setDefaultButton(without);
    box->setEscapeButton(box->addButton(QMessageBox::Cancel));
    QObject::connect(without, &QPushButton::clicked, box, [chosen] { chosen(false); });
    QObject::connect(anyway, &QPushButton::clicked, box, [chosen] { chosen(true); });
    box->show();
    return box;
}

} // namespace DesktopKeysBoxes
