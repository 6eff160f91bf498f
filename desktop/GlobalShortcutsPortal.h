#pragma once

#include "GlobalShortcutsSource.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QStringList>
#include <functional>
#include <optional>

// The desktop's GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts): asks whether the
// portal is there, opens a session, binds the shortcuts (the desktop may ask the typist to
// confirm or choose keys) and reports each activation of one of them. Every call is
// asynchronous; nothing here waits on the bus. Activations are taken only from the portal's
// name owner and only for this object's session. The session is closed with the object. GUI
// thread.
class GlobalShortcutsPortal : public GlobalShortcutsSource {
    Q_OBJECT

public:
    // How long the portal may take over each step that needs no typist.
    static constexpr int DefaultTimeLimitMs = 5000;
    // How long binding may take: the desktop may show the typist a dialog for it.
    static constexpr int DefaultBindTimeLimitMs = 120000;
    // The session's handle token, the same at every start: where the portal knows no app id (a
    // program not run from a sandbox), KDE names the shortcuts' owner after it, and an owner of
    // an earlier start keeps holding the keys; a new name at every start would get none.
    static inline const QString SessionToken = QStringLiteral("auralis2000");

    // Cheap: the session bus is reached only once Bind is called.
    explicit GlobalShortcutsPortal(int timeLimitMs = DefaultTimeLimitMs,
                                   int bindTimeLimitMs = DefaultBindTimeLimitMs,
                                   QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    void Bind(const QList<DesktopShortcut>& shortcuts) override;

private Q_SLOTS:
    // The portal's Activated signal, delivered by the bus.
    void PortalActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                         const QVariantMap& options);

private:
    void CreateSession();
    void BindShortcuts();
    // Sends a portal call that answers through a Request; answered gets its Response, a failure
    // goes to Fail.
    void Ask(const QDBusMessage& call, int timeLimitMs,
             const std::function<void(uint, const QVariantMap&)>& answered);
    void Fail(const QString& reason);

    // Reached in Bind.
    std::optional<QDBusConnection> bus_;
    int timeLimitMs_;
    int bindTimeLimitMs_;
    QList<DesktopShortcut> shortcuts_;
    QStringList ids_;
    QString session_;
    bool listening_ = false;
    bool failed_ = false;
};
