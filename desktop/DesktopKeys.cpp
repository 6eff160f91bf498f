#include "DesktopKeys.h"

#include "DesktopSession.h"
#include "GlobalShortcutsPortal.h"
#include "GnomeShortcuts.h"
#include "ShortcutText.h"
#include "frmDesktopKeys.h"
#include "mod_RegistryAPI.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

DesktopKeys::Session DesktopKeys::Session::Of(const QProcessEnvironment& environment) {
    Session session;
    session.wayland = DesktopSession::IsWayland(environment);
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    session.gnome = desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    return session;
}

namespace {

// The platforms of the tests (offscreen, minimal) stand for no desktop: nothing to ask or tell.
DesktopKeys::Session ThisSession() {
    if (DesktopSession::IsTestPlatform())
        return {};
    return DesktopKeys::Session::Of(QProcessEnvironment::systemEnvironment());
}

} // namespace

DesktopKeys::DesktopKeys(QWidget* window)
    : DesktopKeys(ThisSession(), std::make_unique<GlobalShortcutsPortal>(),
                  std::make_unique<GnomeShortcuts>(QCoreApplication::applicationFilePath()),
                  window) {
}

DesktopKeys::DesktopKeys(const Session& session, std::unique_ptr<GlobalShortcutsSource> portal,
                         std::unique_ptr<CustomShortcutsStore> store, QWidget* window)
    : session_(session), portal_(std::move(portal)), store_(std::move(store)), window_(window) {
    connect(portal_.get(), &GlobalShortcutsSource::Activated, this, &DesktopKeys::Action);
    connect(portal_.get(), &GlobalShortcutsSource::Bound, this,
            [this](const QMap<QString, QString>& triggers) {
                triggers_ = triggers;
                Q_EMIT StateChanged();
            });
    connect(portal_.get(), &GlobalShortcutsSource::Unavailable, this,
            &DesktopKeys::PortalUnavailable);
}

// The boxes belong to the window but show this object's state.
DesktopKeys::~DesktopKeys() {
    delete offer_;
    delete dialog_;
}

void DesktopKeys::Start(const QList<DesktopShortcut>& shortcuts) {
    shortcuts_ = shortcuts;
    if (window_->isVisible())
        QTimer::singleShot(0, this, &DesktopKeys::Begin);
    else
        window_->installEventFilter(this);
}

bool DesktopKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        window_->removeEventFilter(this);
        QTimer::singleShot(0, this, &DesktopKeys::Begin);
    }
    return false;
}

void DesktopKeys::Begin() {
    if (session_.wayland)
        portal_->Bind(shortcuts_);
}

void DesktopKeys::PortalUnavailable(const QString& reason) {
    portalProblem_ = reason;
    Q_EMIT StateChanged();
    if (session_.gnome && HasGnomeStore()) {
        if (store_->Ours().isEmpty() && !Offered())
            OfferGnome();
        return;
    }
    if (!Offered()) {
        RememberOffered();
        Q_EMIT Notice(tr("On this desktop the keys reach Auralis 2000 only while its window is "
                         "active. To use them while you type in another program, give keys of "
                         "your desktop these commands: %1. Features > Keys on This Desktop shows "
                         "them again.")
                          .arg(CommandList()));
    }
}

bool DesktopKeys::Offered() const {
    return mod_RegistryAPI::GetSettingValue(mod_RegistryAPI::ApplicationName,
                                            mod_RegistryAPI::SectionName, OfferedKey,
                                            {}) == QStringLiteral("1");
}

void DesktopKeys::RememberOffered() {
    mod_RegistryAPI::SaveSettingValue(mod_RegistryAPI::ApplicationName,
                                      mod_RegistryAPI::SectionName, OfferedKey,
                                      QStringLiteral("1"));
}

void DesktopKeys::OfferGnome() {
    QStringList keys;
    for (const DesktopShortcut& shortcut : std::as_const(shortcuts_))
        if (!ShortcutText::GnomeAccelerator(shortcut.preferred).isEmpty())
            keys << tr("%1 for %2")
                        .arg(QKeySequence(shortcut.preferred).toString(QKeySequence::NativeText),
                             shortcut.description);
    offer_ = new QMessageBox(
        QMessageBox::Question, tr("Keys on This Desktop"),
        tr("This desktop does not hand keys to programs, so Auralis 2000's keys work only while "
           "its window is active. Shall Auralis 2000 add GNOME keyboard shortcuts that run its "
           "commands (%1)? You can remove them again with Features > Keys on This Desktop.")
            .arg(QLocale().createSeparatedList(keys)),
        QMessageBox::Yes | QMessageBox::No, window_);
    offer_->setObjectName(QStringLiteral("msgDesktopKeysOffer"));
    offer_->setAttribute(Qt::WA_DeleteOnClose);
    offer_->setWindowModality(Qt::NonModal);
    connect(offer_, &QMessageBox::finished, this, [this](int answer) {
        RememberOffered();
        if (answer != QMessageBox::Yes)
            return;
        if (const QString problem = AddGnome(); !problem.isEmpty())
            Q_EMIT Notice(tr("The GNOME shortcuts could not be added: %1").arg(problem));
        else
            Q_EMIT Notice(tr("GNOME now runs Auralis 2000's keys in every program. You can change "
                             "them in GNOME's Settings, under Keyboard > Custom Shortcuts."));
    });
    offer_->show();
}

QString DesktopKeys::CommandList() const {
    QStringList commands;
    for (const DesktopShortcut& shortcut : shortcuts_)
        commands << QStringLiteral("Auralis2000 --command %1 (%2)")
                        .arg(shortcut.id, shortcut.description);
    return commands.join(QStringLiteral("; "));
}

void DesktopKeys::ShowDialog() {
    if (!dialog_) {
        dialog_ = new frmDesktopKeys(*this, window_);
        connect(this, &DesktopKeys::StateChanged, dialog_, &frmDesktopKeys::ShowState);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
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

QString DesktopKeys::AddGnome() {
    const QString problem = store_->Add(shortcuts_);
    Q_EMIT StateChanged();
    return problem;
}

QString DesktopKeys::RemoveGnome() {
    const QString problem = store_->Remove();
    Q_EMIT StateChanged();
    return problem;
}
