/*
 * Takes the program's keys to the desktop in steps that wait for one another. Start waits for the
 * window and the event loop, Begin asks the portal on Wayland, and the answer arrives in
 * PortalBound or PortalUnavailable. From there the typist gets a notice, an offer of GNOME
 * shortcuts or nothing; notice and offer share one remembered flag, so dealing with either
 * silences both at later starts. Changes to the GNOME store go through StoreGnome and RemoveGnome,
 * which emit StateChanged so that the dialog can follow.
 */
#include "DesktopKeys.h"

#include "DesktopKeysBoxes.h"
#include "DesktopSession.h"
#include "DesktopSettings.h"
#include "GlobalShortcutsPortal.h"
#include "GnomeShortcuts.h"
#include "SettingsAccess.h"
#include "ShortcutText.h"
#include "frmDesktopKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>

// XDG_CURRENT_DESKTOP can hold several names: "ubuntu:GNOME" is split at the colon and sets gnome,
// while an unset variable gives one empty name and leaves it false. The xcb platform alone does
// not set xwayland, since plain X11 has it too.
DesktopKeys::Session DesktopKeys::Session::Of(const QProcessEnvironment& environment,
                                              const QString& platform) {
    Session session;
    session.wayland = DesktopSession::IsWayland(environment);
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    session.gnome = desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    session.xwayland = session.wayland && platform == QStringLiteral("xcb");
    return session;
}

namespace {

// The platforms of the tests (offscreen, minimal) stand for no desktop: nothing to ask or tell.
DesktopKeys::Session ThisSession() {
    // With every flag false, Begin does not ask the portal, so no box can follow from its answer.
    if (DesktopSession::IsTestPlatform())
        return {};
    return DesktopKeys::Session::Of(QProcessEnvironment::systemEnvironment(),
                                    QGuiApplication::platformName());
}

} // namespace

DesktopKeys::DesktopKeys(QWidget* window)
    : DesktopKeys(ThisSession(), std::make_unique<GlobalShortcutsPortal>(),
                  std::make_unique<GnomeShortcuts>(QCoreApplication::applicationFilePath()),
                  QCoreApplication::applicationFilePath(), window) {
}

DesktopKeys::DesktopKeys(const Session& session, std::unique_ptr<GlobalShortcutsSource> portal,
                         std::unique_ptr<CustomShortcutsStore> store, const QString& programPath,
                         QWidget* window)
    : session_(session), portal_(std::move(portal)), store_(std::move(store)),
      programPath_(programPath), window_(window) {
    // Connected before Start can lead to Bind, so no answer is lost. Activated is passed straight
    // on as the signal Action.
    connect(portal_.get(), &GlobalShortcutsSource::Activated, this, &DesktopKeys::Action);
    connect(portal_.get(), &GlobalShortcutsSource::Bound, this, &DesktopKeys::PortalBound);
    connect(portal_.get(), &GlobalShortcutsSource::Unavailable, this,
            &DesktopKeys::PortalUnavailable);
}

DesktopKeys::~DesktopKeys() = default;

void DesktopKeys::Start(const QList<DesktopShortcut>& shortcuts) {
    shortcuts_ = shortcuts;
    // A window already visible may send no further Show event to wait for. The zero timer still
    // puts Begin off until the event loop runs, so Start returns first.
    if (window_->isVisible())
        QTimer::singleShot(0, this, &DesktopKeys::Begin);
    else
        window_->installEventFilter(this);
}

void DesktopKeys::SetShortcuts(const QList<DesktopShortcut>& shortcuts) {
    shortcuts_ = shortcuts;
    Q_EMIT StateChanged();
}

bool DesktopKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        // Taking the filter off at the first Show keeps a window that is hidden and shown again
        // from binding a second time.
        window_->removeEventFilter(this);
        QTimer::singleShot(0, this, &DesktopKeys::Begin);
    }
    return false;
}

void DesktopKeys::Begin() {
    if (session_.wayland)
        portal_->Bind(shortcuts_);
}

void DesktopKeys::PortalBound(const QMap<QString, QString>& triggers) {
    triggers_ = triggers;
    // With three shortcuts and two bound, one is missing and the notice names it; with none bound,
    // 3 == 3 takes the path for no portal. The test for an empty list below keeps 0 == 0 from
    // counting as a failure.
    QStringList missing;
    for (const DesktopShortcut& shortcut : std::as_const(shortcuts_))
        if (!triggers.contains(shortcut.id))
            missing << shortcut.description;
    // A portal may answer "done" and bind nothing: that is no portal for the typist.
    if (!shortcuts_.isEmpty() && missing.size() == shortcuts_.size()) {
        PortalUnavailable(tr("The desktop bound none of the keys."));
        return;
    }
    Q_EMIT StateChanged();
    if (!missing.isEmpty())
        TellOnce(tr("The desktop did not bind the keys of %1. %2")
                     .arg(QLocale().createSeparatedList(missing), WhereKeysWork(false)));
}

void DesktopKeys::PortalUnavailable(const QString& reason) {
    portalProblem_ = reason;
    Q_EMIT StateChanged();
    // HasGnomeStore comes first because the store allows no other call while it is unavailable.
    // Where entries exist already or the offer was made before, this returns without a word, and
    // the reason stays readable through PortalProblem.
    if (session_.gnome && HasGnomeStore()) {
        if (store_->Ours().isEmpty() && !Offered())
            OfferGnome();
        return;
    }
    TellOnce(reason + QLatin1Char(' ') + WhereKeysWork(true) + QLatin1Char(' ') +
             tr("Keys on This Desktop shows the commands to give keys of your desktop."));
}

QString DesktopKeys::WhereKeysWork(bool all) const {
    if (session_.xwayland)
        return all ? tr("Auralis 2000's keys work only while it or another X11 program is in "
                        "front, not in Wayland programs.")
                   : tr("Those keys work only while Auralis 2000 or another X11 program is in "
                        "front, not in Wayland programs.");
    return all ? tr("Auralis 2000's keys work only while its window is active.")
               : tr("Those keys work only while Auralis 2000's window is active.");
}

bool DesktopKeys::Offered() const {
    return SettingsSchema::Read(DesktopSettings::DesktopKeysOffered);
}

void DesktopKeys::RememberOffered() {
    SettingsSchema::Batch().Set(DesktopSettings::DesktopKeysOffered, true).Save();
}

void DesktopKeys::TellOnce(const QString& text) {
    if (Offered())
        return;
    RememberOffered();
    box_ = DesktopKeysBoxes::Notice(window_, text, [this] { ShowDialog(); });
}

void DesktopKeys::OfferGnome() {
    QStringList keys;
    // The question lists only keys that have a GNOME accelerator text; AddGnome hands the other
    // shortcuts to the store as well.
    for (const DesktopShortcut& shortcut : std::as_const(shortcuts_))
        if (!ShortcutText::GnomeAccelerator(shortcut.preferred).isEmpty())
            keys << tr("%1 for %2")
                        .arg(QKeySequence(shortcut.preferred).toString(QKeySequence::NativeText),
                             shortcut.description);
    const QString text =
        portalProblem_ + QLatin1Char(' ') + WhereKeysWork(true) + QLatin1Char(' ') +
        tr("Shall Auralis 2000 add GNOME keyboard shortcuts that run its commands (%1)? You can "
           "remove them again with Features > Keys on This Desktop.")
            .arg(QLocale().createSeparatedList(keys));
    box_ = DesktopKeysBoxes::OfferGnome(window_, text, [this](bool yes) {
        // Remembered only with the answer, unlike in TellOnce, where no answer is needed: if the
        // box is deleted unanswered, the offer can come again at a later start.
        RememberOffered();
        if (!yes)
            return;
        // If the typist cancels the question about clashes, this function is not called and
        // neither notice appears.
        AddGnome(window_, [this](const QString& problem) {
            if (!problem.isEmpty())
                Q_EMIT Notice(tr("The GNOME shortcuts could not be added: %1").arg(problem));
            else
                Q_EMIT Notice(tr("GNOME now runs Auralis 2000's keys in every program. You can "
                                 "change them in GNOME's Settings, under Keyboard > Custom "
                                 "Shortcuts."));
        });
    });
}

void DesktopKeys::ShowDialog() {
    // The QPointer is null before the first call and again once the dialog is deleted. Connecting
    // only where the dialog is built gives it one connection, however often it is shown.
    if (!dialog_) {
        dialog_ = new frmDesktopKeys(*this, window_);
        connect(this, &DesktopKeys::StateChanged, dialog_, &frmDesktopKeys::ShowState);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

QString DesktopKeys::CommandLine(const QString& id) const {
    return GnomeShortcuts::CommandLine(programPath_, id);
}

bool DesktopKeys::HasGnomeStore() const {
    return store_->Unavailable().isEmpty();
}

bool DesktopKeys::CanAddGnome() const {
    return session_.wayland && session_.gnome && HasGnomeStore();
}

QList<CustomShortcutsStore::Entry> DesktopKeys::GnomeEntries() const {
    return HasGnomeStore() ? store_->Ours() : QList<CustomShortcutsStore::Entry>();
}

// The store is used here without asking whether it is available, so callers must know that it is.
// Without a clash, done runs before this returns; otherwise it runs later, from the box.
void DesktopKeys::AddGnome(QWidget* parent, const std::function<void(const QString&)>& done) {
    const QList<CustomShortcutsStore::Clash> clashes = store_->Clashes(shortcuts_);
    if (clashes.isEmpty()) {
        done(StoreGnome(shortcuts_));
        return;
    }
    // A question still open from an earlier call is dropped unanswered, and its done is not
    // called.
    delete clashes_;
    clashes_ = DesktopKeysBoxes::AskAboutClashes(parent, clashes, [this, clashes, done](bool keep) {
        // The keys are cleared in a copy, so shortcuts_ keeps the typist's choices. A clashing
        // shortcut is still handed to the store, only without a preferred key.
        QList<DesktopShortcut> shortcuts = shortcuts_;
        if (!keep)
            for (DesktopShortcut& shortcut : shortcuts)
                for (const CustomShortcutsStore::Clash& clash : clashes)
                    if (clash.shortcut.id == shortcut.id)
                        shortcut.preferred = {};
        done(StoreGnome(shortcuts));
    });
}

QString DesktopKeys::StoreGnome(const QList<DesktopShortcut>& shortcuts) {
    const QString problem = store_->Add(shortcuts);
    // Sent after a failure too, and before the caller passes the problem on, so listeners hear of
    // the change first.
    Q_EMIT StateChanged();
    return problem;
}

QString DesktopKeys::RemoveGnome() {
    const QString problem = store_->Remove();
    Q_EMIT StateChanged();
    return problem;
}
