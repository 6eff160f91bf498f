#pragma once

#include "CustomShortcutsStore.h"
#include "DesktopSettings.h"
#include "DesktopShortcut.h"
#include "GlobalShortcutsSource.h"
#include "SettingsSchema.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QProcessEnvironment;
class QWidget;
class frmDesktopKeys;

// Makes the program's keys reach it while the typist writes in another program, where the
// program's own key grabs cannot: on a Wayland session (also when this program runs through
// XWayland) it asks the desktop's GlobalShortcuts portal for them; where there is none, or it
// binds none of them, and the desktop is GNOME, it offers once to add GNOME custom shortcuts
// that run "Auralis2000 --command <id>"; elsewhere it tells the typist once, in a short notice
// with a way to the dialog, where the keys work (also when the portal bound only some). The
// answer is remembered in the settings store under OfferedKey. On an X11 session it does
// nothing: the grabs work there. Also shows the Keys on This Desktop dialog, where the typist
// sees what holds the keys and adds or removes the GNOME shortcuts. GUI thread.
class DesktopKeys : public QObject {
    Q_OBJECT

public:
    // "1" once the typist was asked about GNOME shortcuts or told where the keys work.
    static inline const QString OfferedKey = DesktopSettings::DesktopKeysOffered.name.toString();

    struct Session {
        bool wayland = false;
        bool gnome = false;
        // This program runs through XWayland: its own grabs still get the keys while an X11
        // program is in front, only not while a Wayland program is.
        bool xwayland = false;

        // Wayland as DesktopSession::IsWayland tells it; GNOME among XDG_CURRENT_DESKTOP's names;
        // platform: the Qt platform this program runs on ("xcb" on an X server).
        static Session Of(const QProcessEnvironment& environment, const QString& platform);
    };

    // The pieces of this desktop: the session bus's portal, GNOME's settings, this program's
    // path. Cheap: nothing is asked before Start's work begins. On the offscreen and minimal
    // platforms (tests) it does nothing, as on X11.
    explicit DesktopKeys(QWidget* window);
    // window: the parent of the boxes and the dialog, which are then the window's; it may go
    // before this object. portal and store
    // may be given as fakes; programPath is the program the commands run.
    DesktopKeys(const Session& session, std::unique_ptr<GlobalShortcutsSource> portal,
                std::unique_ptr<CustomShortcutsStore> store, const QString& programPath,
                QWidget* window);
    ~DesktopKeys() override;

    // Starts the work for these shortcuts once the window is shown and the event loop runs;
    // returns at once. Called once.
    void Start(const QList<DesktopShortcut>& shortcuts);

    // The typist chose other keys: the dialog shows them, and Add or Update GNOME Shortcuts
    // stores them. The portal, asked once at start, gets them at the next start.
    void SetShortcuts(const QList<DesktopShortcut>& shortcuts);

    // Shows the Keys on This Desktop dialog, not modal, or brings it forward; returns at once.
    void ShowDialog();

    // What the dialog shows and does.
    const Session& CurrentSession() const { return session_; }
    const QList<DesktopShortcut>& Shortcuts() const { return shortcuts_; }
    // The portal's answer (id -> the desktop's text for the key of each shortcut it bound);
    // nothing while it has not answered.
    const std::optional<QMap<QString, QString>>& PortalTriggers() const { return triggers_; }
    // Why the portal gives no keys, one sentence; empty while it may give some.
    const QString& PortalProblem() const { return portalProblem_; }
    // Where keys that the desktop does not hand over work all the same; "Those keys" or, with
    // all, "Auralis 2000's keys" are the subject. One sentence.
    QString WhereKeysWork(bool all) const;
    // The command line that runs a shortcut's action, as a desktop's shortcut would store it.
    QString CommandLine(const QString& id) const;
    // Whether GNOME shortcuts can be kept here (GNOME's settings are installed and stored).
    bool HasGnomeStore() const;
    // True where adding them makes sense: a Wayland GNOME session.
    bool CanAddGnome() const;
    QList<CustomShortcutsStore::Entry> GnomeEntries() const;
    // Adds the GNOME shortcuts; returns at once. Where a key already runs a shortcut of the
    // typist's own, a box over parent first lets them choose to add the shortcuts without those
    // keys or with them. done gets the store's answer (empty: added), unless the typist
    // cancelled; StateChanged comes before it.
    void AddGnome(QWidget* parent, const std::function<void(const QString&)>& done);
    // Remove of the store; empty when done, else what went wrong. StateChanged follows.
    QString RemoveGnome();

Q_SIGNALS:
    // An action id of the action table to run: a shortcut's key was pressed.
    void Action(const QString& id);
    // Something to tell the typist, in a box that does not hold up the work.
    void Notice(const QString& text);
    // The portal's state or the GNOME shortcuts changed.
    void StateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Begin();
    void PortalBound(const QMap<QString, QString>& triggers);
    void PortalUnavailable(const QString& reason);
    bool Offered() const;
    void RememberOffered();
    void TellOnce(const QString& text);
    void OfferGnome();
    QString StoreGnome(const QList<DesktopShortcut>& shortcuts);

    Session session_;
    std::unique_ptr<GlobalShortcutsSource> portal_;
    std::unique_ptr<CustomShortcutsStore> store_;
    QString programPath_;
    QWidget* window_;
    QList<DesktopShortcut> shortcuts_;
    std::optional<QMap<QString, QString>> triggers_;
    QString portalProblem_;
    QPointer<QMessageBox> box_;
    QPointer<QMessageBox> clashes_;
    QPointer<frmDesktopKeys> dialog_;
};
