/*
 * Makes one call to the desktop portal and waits for its outcome, which comes not in the call's
 * reply but as a Response signal on a Request object. Send subscribes to the path that object
 * should have, makes the call, and subscribes to the returned path as well if it differs. The
 * outcome is reported once, as Answered or Failed: finished_ makes whatever comes later count for
 * nothing. paths_ holds the subscriptions to undo.
 */
#include "PortalRequest.h"

#include "PortalNames.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcPortal, "auralis.desktop.portal")

namespace {

constexpr char ResponseSignal[] = "Response";

// The Request path the portal will use: the caller's unique name without ':' and with '.' as
// '_', then the token.
QString PredictedPath(const QDBusConnection& bus, const QString& token) {
    // For the name ":1.42" the sender part becomes "1_42".
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return PortalNames::Path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// A fresh token for each Request, so that answers to one call never pass for another's.
QString NewToken() {
    // Padded to eight hex digits: 42 gives "auralis0000002a".
    return QStringLiteral("auralis%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                           QLatin1Char('0'));
}

} // namespace

PortalRequest::PortalRequest(const QDBusConnection& bus, const QDBusMessage& call,
                             int timeLimitMs, QObject* parent)
    : QObject(parent), bus_(bus), call_(call), timeLimitMs_(timeLimitMs) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this,
            [this] { Fail(tr("The desktop portal did not answer in time.")); });
}

PortalRequest::~PortalRequest() {
    StopListening();
}

void PortalRequest::Send() {
    const QString token = NewToken();
    // Runs until the Response, not just the call's reply, so the limit includes the time the user
    // takes over a dialog.
    timer_.start(timeLimitMs_);
    // Subscribing before the call matters: the Response could otherwise arrive before anyone
    // listens and be lost.
    if (!Listen(PredictedPath(bus_, token))) {
        // From the event loop, as promised.
        QMetaObject::invokeMethod(
            this, [this] { Fail(tr("The desktop portal's answers cannot be received.")); },
            Qt::QueuedConnection);
        return;
    }
    QList<QVariant> arguments = call_.arguments();
    // The call's last argument must be its options map: it is taken off, given the token and put
    // back. A call without arguments gets a map with the token alone.
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    call_.setArguments(arguments);

    // As a child of this object the watcher goes with it, so a late reply cannot reach a deleted
    // request.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call_, timeLimitMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // The Response or the timer may have come before the reply.
        if (finished_)
            return;
        if (reply.isError()) {
            qCInfo(lcPortal) << call_.member() << "failed:" << reply.error().name()
                             << reply.error().message();
            Fail(tr("The desktop portal answered with an error."));
            return;
        }
        const QString path = reply.value().path();
        // The portal may choose another path than the predicted one; the answer then comes there.
        if (!paths_.contains(path) && !Listen(path))
            Fail(tr("The desktop portal's answers cannot be received."));
    });
}

void PortalRequest::Response(uint response, const QVariantMap& results) {
    if (finished_)
        return;
    finished_ = true;
    timer_.stop();
    StopListening();
    Q_EMIT Answered(response, results);
}

bool PortalRequest::Listen(const QString& path) {
    // Qt looks the slot up by this text at run time, so it must match the declaration of Response.
    if (!bus_.connect(PortalNames::Service, path, PortalNames::RequestInterface,
                      QLatin1String(ResponseSignal), this,
                      SLOT(Response(uint, QVariantMap))))
        return false;
    // Noted only once connected, so a failed subscription is neither closed nor disconnected
    // later.
    paths_ << path;
    return true;
}

void PortalRequest::StopListening() {
    for (const QString& path : std::as_const(paths_))
        bus_.disconnect(PortalNames::Service, path, PortalNames::RequestInterface,
                        QLatin1String(ResponseSignal), this, SLOT(Response(uint, QVariantMap)));
    paths_.clear();
}

void PortalRequest::Fail(const QString& reason) {
    if (finished_)
        return;
    finished_ = true;
    timer_.stop();
    // A request given up on is closed, so that the desktop takes down whatever it shows for it.
    for (const QString& path : std::as_const(paths_))
        bus_.send(QDBusMessage::createMethodCall(PortalNames::Service, path,
                                                 PortalNames::RequestInterface,
                                                 QStringLiteral("Close")));
    // Must follow the Close calls, as it empties paths_. Where no subscription was made, there is
    // nothing to close.
    StopListening();
    Q_EMIT Failed(reason);
}
