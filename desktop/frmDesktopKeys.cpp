#include "frmDesktopKeys.h"

#include "DesktopKeys.h"
#include "ShortcutText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

frmDesktopKeys::frmDesktopKeys(DesktopKeys& keys, QWidget* parent)
    : QDialog(parent), keys_(keys) {
    setObjectName(QStringLiteral("frmDesktopKeys"));
    setWindowTitle(tr("Keys on This Desktop"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    ShowState();
}

void frmDesktopKeys::BuildControls() {
    lblState_ = new QLabel(this);
    lblState_->setObjectName(QStringLiteral("lblState"));
    lblState_->setWordWrap(true);
    lstKeys_ = new QTreeWidget(this);
    lstKeys_->setObjectName(QStringLiteral("lstKeys"));
    lstKeys_->setRootIsDecorated(false);
    lstKeys_->setHeaderLabels({tr("Action"), tr("Key"), tr("Command")});
    lstKeys_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lblOutcome_ = new QLabel(this);
    lblOutcome_->setObjectName(QStringLiteral("lblOutcome"));
    lblOutcome_->setWordWrap(true);
    cmdAddGnome_ = AddButton(this, "cmdAddGnome", {});
    cmdRemoveGnome_ = AddButton(this, "cmdRemoveGnome", tr("&Remove GNOME Shortcuts"));
    cmdClose_ = AddButton(this, "cmdClose", tr("&Close"));
    cmdClose_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddGnome_);
    buttons->addWidget(cmdRemoveGnome_);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblState_);
    layout->addWidget(lstKeys_);
    layout->addWidget(lblOutcome_);
    layout->addLayout(buttons);
    resize(640, 400);

    connect(cmdAddGnome_, &QPushButton::clicked, this, [this] {
        ShowOutcome(keys_.AddGnome(), tr("GNOME now runs these commands with their keys. You can "
                                         "change the keys in GNOME's Settings, under Keyboard > "
                                         "Custom Shortcuts."));
    });
    connect(cmdRemoveGnome_, &QPushButton::clicked, this, [this] {
        ShowOutcome(keys_.RemoveGnome(), tr("The GNOME shortcuts of Auralis 2000 are removed."));
    });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
}

void frmDesktopKeys::ShowState() {
    QMap<QString, QString> gnome;
    for (const CustomShortcutsStore::Entry& entry : keys_.GnomeEntries())
        gnome.insert(entry.id, entry.binding);
    const std::optional<QMap<QString, QString>>& portal = keys_.PortalTriggers();

    QString state;
    if (!keys_.CurrentSession().wayland)
        state = tr("On this X11 desktop Auralis 2000 catches its keys itself, in every program.");
    else if (portal)
        state = tr("The desktop hands these keys to Auralis 2000 in every program.");
    else if (!gnome.isEmpty())
        state = tr("GNOME runs Auralis 2000's commands with these keys in every program.");
    else if (keys_.PortalProblem().isEmpty())
        state = tr("Asking the desktop for the keys...");
    else
        state = tr("The keys reach Auralis 2000 only while its window is active (%1). To use "
                   "them in every program, give keys of your desktop the commands below.")
                    .arg(keys_.PortalProblem());
    if (!gnome.isEmpty() && (!keys_.CurrentSession().wayland || portal))
        state += QLatin1Char(' ') + tr("GNOME shortcuts of Auralis 2000 are present as well.");
    lblState_->setText(state);

    lstKeys_->clear();
    for (const DesktopShortcut& shortcut : keys_.Shortcuts()) {
        QString key = portal ? portal->value(shortcut.id) : gnome.value(shortcut.id);
        // The program's own grabs take the keys it was given.
        if (!keys_.CurrentSession().wayland &&
            !ShortcutText::GnomeAccelerator(shortcut.preferred).isEmpty())
            key = QKeySequence(shortcut.preferred).toString(QKeySequence::NativeText);
        auto* row = new QTreeWidgetItem(
            lstKeys_, {shortcut.description, key,
                       QStringLiteral("Auralis2000 --command %1").arg(shortcut.id)});
        row->setData(0, Qt::UserRole, shortcut.id);
    }

    cmdAddGnome_->setVisible(keys_.CanAddGnome());
    cmdAddGnome_->setText(gnome.isEmpty() ? tr("&Add GNOME Shortcuts")
                                          : tr("&Update GNOME Shortcuts"));
    cmdRemoveGnome_->setVisible(!gnome.isEmpty());
}

void frmDesktopKeys::ShowOutcome(const QString& problem, const QString& done) {
    lblOutcome_->setText(problem.isEmpty() ? done : problem);
}
