/*
 * Builds a dialog that shows which keys reach the program, and through what, and lets the typist
 * add or remove GNOME shortcuts. DesktopKeys holds the facts and the widgets only mirror them:
 * ShowState reads them all again, fills the label, the list and the buttons, and fits the window
 * to the result. The button handlers report through ShowOutcome and do not call ShowState
 * themselves, so the owner has to call it when the keys change.
 */
#include "frmDesktopKeys.h"

#include "DesktopKeys.h"
#include "ShortcutText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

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
    // ShowState writes into the widgets, so they have to be built first.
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
    // A narrowed dialog scrolls the list rather than cut the commands.
    lstKeys_->header()->setStretchLastSection(false);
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

    // The result of adding comes through a callback, while RemoveGnome returns its own directly.
    // In both an empty text means success.
    connect(cmdAddGnome_, &QPushButton::clicked, this, [this] {
        keys_.AddGnome(this, [this](const QString& problem) {
            ShowOutcome(problem, tr("GNOME now runs these commands with their keys. You can "
                                    "change the keys in GNOME's Settings, under Keyboard > Custom "
                                    "Shortcuts."));
        });
    });
    connect(cmdRemoveGnome_, &QPushButton::clicked, this, [this] {
        ShowOutcome(keys_.RemoveGnome(), tr("The GNOME shortcuts of Auralis 2000 are removed."));
    });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
}

void frmDesktopKeys::ShowState() {
    GnomeEntries gnome;
    // Indexed by action id for the lookups below; of two entries with the same id the later one
    // stays.
    for (const CustomShortcutsStore::Entry& entry : keys_.GnomeEntries())
        gnome.insert(entry.id, entry);
    lblState_->setText(StateText(gnome));

    lstKeys_->clear();
    for (const DesktopShortcut& shortcut : keys_.Shortcuts()) {
        const auto entry = gnome.constFind(shortcut.id);
        const bool inGnome = entry != gnome.constEnd();
        // Giving the list as parent appends the row, and the list then owns it. The command is the
        // stored one where GNOME has an entry, so a stale shortcut shows what it really runs.
        auto* row = new QTreeWidgetItem(
            lstKeys_, {shortcut.description, KeyText(shortcut, inGnome ? &*entry : nullptr),
                       inGnome ? entry->command : keys_.CommandLine(shortcut.id)});
        row->setData(0, Qt::UserRole, shortcut.id);
    }
    // Measures the rows and the wrapped state text, so it comes after both are set.
    FitToContents();

    cmdAddGnome_->setVisible(keys_.CanAddGnome());
    cmdAddGnome_->setText(gnome.isEmpty() ? tr("&Add GNOME Shortcuts")
                                          : tr("&Update GNOME Shortcuts"));
    cmdRemoveGnome_->setVisible(!gnome.isEmpty());
}

// The first case that fits gives the main sentence, in the order X11, portal, GNOME, still asking,
// problem. With three shortcuts, a portal that bound three gets the plain sentence; one that bound
// two gets the sentence about the keys shown and where they work.
QString frmDesktopKeys::StateText(const GnomeEntries& gnome) const {
    const bool wayland = keys_.CurrentSession().wayland;
    // No value means that the portal has given no bindings; an empty map means that it gave none
    // of the keys. Neither counts as binding here, but KeyText tells them apart.
    const std::optional<QMap<QString, QString>>& portal = keys_.PortalTriggers();
    const bool portalBinds = portal && !portal->isEmpty();
    QStringList state;
    if (!wayland)
        state << tr("On this X11 desktop Auralis 2000 catches its keys itself, in every program.");
    else if (portalBinds && portal->size() >= keys_.Shortcuts().size())
        state << tr("The desktop hands these keys to Auralis 2000 in every program.");
    else if (portalBinds)
        state << tr("The desktop hands the keys shown to Auralis 2000 in every program.")
              << keys_.WhereKeysWork(false);
    else if (!gnome.isEmpty())
        state << tr("GNOME runs Auralis 2000's commands with these keys in every program.");
    else if (keys_.PortalProblem().isEmpty())
        state << tr("Asking the desktop for the keys...");
    else
        state << keys_.PortalProblem() << keys_.WhereKeysWork(true)
              << tr("To use them in every program, give keys of your desktop the commands "
                    "below.");
    // Only where the sentence above was not already about the GNOME shortcuts.
    if (!gnome.isEmpty() && (!wayland || portalBinds))
        state << tr("GNOME shortcuts of Auralis 2000 are present as well.");
    // The advice to update names a button, so it is given only where ShowState shows that button.
    if (std::any_of(gnome.cbegin(), gnome.cend(),
                    [](const CustomShortcutsStore::Entry& entry) { return entry.stale; }))
        state << (keys_.CanAddGnome()
                      ? tr("GNOME shortcuts marked \"stale\" run Auralis 2000 from another place: "
                           "Update GNOME Shortcuts makes them run this one.")
                      : tr("GNOME shortcuts marked \"stale\" run Auralis 2000 from another "
                           "place."));
    return state.join(QLatin1Char(' '));
}

// The key comes from the program's own grabs on X11 and from the portal on Wayland; GNOME's
// binding fills in only where these give nothing. If the portal did not bind an action whose GNOME
// entry has "<Super>F10", the column reads "<Super>F10", not "not bound".
QString frmDesktopKeys::KeyText(const DesktopShortcut& shortcut,
                                const CustomShortcutsStore::Entry* gnome) const {
    const std::optional<QMap<QString, QString>>& portal = keys_.PortalTriggers();
    QString key;
    if (!keys_.CurrentSession().wayland) {
        // The program's own grabs take the keys it was given.
        if (!ShortcutText::GnomeAccelerator(shortcut.preferred).isEmpty())
            key = QKeySequence(shortcut.preferred).toString(QKeySequence::NativeText);
    } else if (portal && portal->contains(shortcut.id)) {
        // An id in the map with an empty trigger is bound but has no key, which differs from an id
        // that is absent.
        key = portal->value(shortcut.id).isEmpty() ? tr("bound, no key")
                                                   : portal->value(shortcut.id);
    } else if (portal && gnome == nullptr) {
        key = tr("not bound");
    }
    if (gnome == nullptr)
        return key;
    if (key.isEmpty())
        key = gnome->binding.isEmpty() ? tr("no key") : gnome->binding;
    // The mark is about the GNOME entry, even where the key shown came from elsewhere.
    return gnome->stale ? tr("%1 (stale)").arg(key) : key;
}

void frmDesktopKeys::FitToContents() {
    // Every column whole: the commands carry the program's full path, and a place fixed in
    // pixels cuts them where the fonts are large.
    QHeaderView* header = lstKeys_->header();
    // The frame is counted on both sides.
    const int frame = 2 * lstKeys_->frameWidth();
    header->resizeSections(QHeaderView::ResizeToContents);
    // Room for the vertical scroll bar is kept even when it is hidden, so its appearing does not
    // cover the commands.
    const int listWidth =
        frame + header->length() + lstKeys_->verticalScrollBar()->sizeHint().width();
    int listHeight = frame + header->sizeHint().height();
    for (int row = 0; row < lstKeys_->topLevelItemCount(); ++row)
        listHeight += lstKeys_->sizeHintForRow(row);

    const QMargins margins = layout()->contentsMargins();
    QSize wanted(listWidth + margins.left() + margins.right(), 0);
    // The labels wrap, so the height depends on the width chosen first. The list's default height
    // is then exchanged for that of all its rows: a total of 400 with a list hint of 192 and rows
    // needing 250 gives 458.
    wanted.setHeight(layout()->totalHeightForWidth(wanted.width()) -
                     lstKeys_->sizeHint().height() + listHeight);
    // A dialog already on screen may have been enlarged by the typist; a refresh must not shrink
    // it.
    if (isVisible())
        wanted = wanted.expandedTo(size());
    // Applied last, so that the screen's limit wins over both the contents and the present size.
    if (const QScreen* shown = screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size());
    resize(wanted);
}

// problem is empty on success, and then done is shown; each call replaces the outcome before it.
void frmDesktopKeys::ShowOutcome(const QString& problem, const QString& done) {
    lblOutcome_->setText(problem.isEmpty() ? done : problem);
}
