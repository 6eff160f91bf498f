/*
 * Gets global keys from the desktop portal over the session bus without blocking the caller. Bind
 * reads the interface's version, CreateSession obtains a session, and BindShortcuts starts
 * listening and hands over the keys; each step begins in the callback of the one before, the last
 * two through Ask. Success ends in Bound and failure in Unavailable, while key presses arrive as
 * Activated. session_ and listening_ record what the destructor has to undo.
 */
#include "GlobalShortcutsPortal.h"

#include "PortalNames.h"
#include "PortalRequest.h"
#include "ShortcutText.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// One element of the portal's a(sa{sv}) shortcut lists: an id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Both operators must handle the same fields in the same order, as D-Bus structures are read by
// position.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro must stand outside every namespace, so the unnamed namespace is closed before it and
// opened again after it.
Q_DECLARE_METATYPE(PortalShortcut)

namespace {

void RegisterTypes() {
    // Without the object path type registered, connecting a slot that takes one fails quietly.
    qRegisterMetaType<QDBusObjectPath>();
    // Element and list are both registered, or a QVariant holding the list could not be put into a
    // message.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

QDBusMessage PortalCall(const QString& method) {
    return QDBusMessage::createMethodCall(PortalNames::Service, PortalNames::Path,
                                          PortalNames::GlobalShortcutsInterface, method);
}

// The session handle of CreateSession's results: an object path, though portals send it as a
// string too.
QString SessionHandle(const QVariantMap& results) {
    // A missing handle gives an invalid variant, which matches neither type and ends in the empty
    // string that CreateSession takes for failure.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    if (handle.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    if (handle.metaType() == QMetaType::fromType<QString>()) {
        const QString path = handle.toString();
        // QDBusObjectPath empties a path that is not one.
        return QDBusObjectPath(path).path() == path ? path : QString();
    }
    return {};
}

QVariant PortalShortcuts(const QList<DesktopShortcut>& shortcuts) {
    QList<PortalShortcut> list;
    for (const DesktopShortcut& shortcut : shortcuts) {
        QVariantMap properties{{QStringLiteral("description"), shortcut.description}};
        // A key without a portal text is left out rather than sent empty; the shortcut itself is
        // still asked for.
        const QString trigger = ShortcutText::PortalTrigger(shortcut.preferred);
        if (!trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        list << PortalShortcut{shortcut.id, properties};
    }
    return QVariant::fromValue(list);
}

QMap<QString, QString> Triggers(const QVariantMap& results, const QStringList& ids) {
    QMap<QString, QString> triggers;
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    // Type and signature are checked before reading, because an argument of another shape cannot
    // be read as this list. Such an answer yields an empty map, the same as nothing bound.
    if (shortcuts.metaType() != QMetaType::fromType<QDBusArgument>() ||
        shortcuts.value<QDBusArgument>().currentSignature() != QLatin1String("a(sa{sv})"))
        return triggers;
    QList<PortalShortcut> bound;
    shortcuts.value<QDBusArgument>() >> bound;
    // Ids that were not asked for are dropped. A shortcut without a trigger text stays in the map
    // with an empty value, so it is the presence of the id that tells it is bound.
    for (const PortalShortcut& shortcut : std::as_const(bound))
        if (ids.contains(shortcut.id))
            triggers.insert(shortcut.id,
                            shortcut.properties.value(QStringLiteral("trigger_description"))
                                .toString());
    return triggers;
}

} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(int timeLimitMs, int bindTimeLimitMs, QObject* parent)
    : GlobalShortcutsSource(parent), timeLimitMs_(timeLimitMs),
      bindTimeLimitMs_(bindTimeLimitMs) {
    RegisterTypes();
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
    // Neither condition can hold before Bind has set bus_, so an object that was never bound
    // touches no bus. Close is sent without waiting for a reply.
    if (listening_)
        bus_->disconnect(PortalNames::Service, PortalNames::Path,
                        PortalNames::GlobalShortcutsInterface, QStringLiteral("Activated"), this,
                        SLOT(PortalActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!session_.isEmpty())
        bus_->send(QDBusMessage::createMethodCall(PortalNames::Service, session_,
                                                 PortalNames::SessionInterface,
                                                 QStringLiteral("Close")));
}

void GlobalShortcutsPortal::Bind(const QList<DesktopShortcut>& shortcuts) {
    shortcuts_ = shortcuts;
    for (const DesktopShortcut& shortcut : shortcuts)
        ids_ << shortcut.id;
    bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) {
        // Queued, so that Unavailable comes after Bind has returned, as it does when a later step
        // fails.
        QMetaObject::invokeMethod(
            this, [this] { Fail(tr("There is no session bus to reach the desktop portal.")); },
            Qt::QueuedConnection);
        return;
    }
    // The version is read before a session is asked for. An error, a time-out included, is
    // reported as no portal; a version that reads as 0, which a value that is not a number also
    // does, counts as not usable.
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalNames::Service, PortalNames::Path, PortalNames::PropertiesInterface,
        QStringLiteral("Get"));
    get << PortalNames::GlobalShortcutsInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(get, timeLimitMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            qCInfo(lcPortal) << "no GlobalShortcuts portal:" << reply.error().name()
                             << reply.error().message();
            Fail(tr("The desktop has no portal for global shortcuts."));
        } else if (reply.value().variant().toUInt() < 1) {
            Fail(tr("The desktop's portal for global shortcuts is not usable."));
        } else {
            CreateSession();
        }
    });
}

void GlobalShortcutsPortal::CreateSession() {
    QDBusMessage call = PortalCall(QStringLiteral("CreateSession"));
    // The shortcuts go here as well as to BindShortcuts: KDE's portal (Plasma 5.27 with
    // xdg-desktop-portal 1.16) registers only those it was given with the session and answers
    // BindShortcuts with an empty list otherwise.
    call << QVariantMap{{QStringLiteral("session_handle_token"), SessionToken},
                        {QStringLiteral("shortcuts"), PortalShortcuts(shortcuts_)}};
    Ask(call, timeLimitMs_, [this](uint response, const QVariantMap& results) {
        // Stored before the response is checked, so a handle that comes with a refusal is closed
        // by the destructor too.
        session_ = SessionHandle(results);
        if (response != 0)
            Fail(tr("The desktop portal refused a session for global shortcuts."));
        else if (session_.isEmpty())
            Fail(tr("The desktop portal gave no session for global shortcuts."));
        else
            BindShortcuts();
    });
}

void GlobalShortcutsPortal::BindShortcuts() {
    // Listening before binding: a key may be pressed as soon as the desktop has it.
    listening_ = bus_->connect(
        PortalNames::Service, PortalNames::Path, PortalNames::GlobalShortcutsInterface,
        QStringLiteral("Activated"), this,
        SLOT(PortalActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!listening_) {
        Fail(tr("The desktop portal's key presses cannot be received."));
        return;
    }
    QDBusMessage call = PortalCall(QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << PortalShortcuts(shortcuts_)
         << QString() << QVariantMap();
    // This request has its own time limit, as the desktop may first ask the typist to confirm the
    // keys; response 1 means they cancelled. Response 0 emits Bound even with an empty map, which
    // the receiver has to judge.
    Ask(call, bindTimeLimitMs_, [this](uint response, const QVariantMap& results) {
        if (response == 0)
            Q_EMIT Bound(Triggers(results, ids_));
        else if (response == 1)
            Fail(tr("The keys were not confirmed on the desktop."));
        else
            Fail(tr("The desktop portal refused the keys."));
    });
}

void GlobalShortcutsPortal::Ask(const QDBusMessage& call, int timeLimitMs,
                                const std::function<void(uint, const QVariantMap&)>& answered) {
    auto* request = new PortalRequest(*bus_, call, timeLimitMs, this);
    // The signals are connected before Send so that an early answer is not missed. The request is
    // still emitting when these slots run, so it is removed with deleteLater and not deleted at
    // once.
    connect(request, &PortalRequest::Failed, this, &GlobalShortcutsPortal::Fail);
    connect(request, &PortalRequest::Answered, this, answered);
    connect(request, &PortalRequest::Answered, request, &QObject::deleteLater);
    connect(request, &PortalRequest::Failed, request, &QObject::deleteLater);
    request->Send();
}

void GlobalShortcutsPortal::PortalActivated(const QDBusObjectPath& session, const QString& id,
                                            qulonglong timestamp, const QVariantMap& options) {
    // The connection is to the portal object, not to one session, so the session path must match
    // as well as the id. Presses after a failure are ignored, as the keys were reported
    // unavailable.
    Q_UNUSED(timestamp)
    Q_UNUSED(options)
    if (!failed_ && session.path() == session_ && ids_.contains(id))
        Q_EMIT Activated(id);
}

void GlobalShortcutsPortal::Fail(const QString& reason) {
    // The first failure is final: later ones are swallowed, so Unavailable is emitted at most
    // once.
    if (failed_)
        return;
    failed_ = true;
    Q_EMIT Unavailable(reason);
}
