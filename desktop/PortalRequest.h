#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

// What the portal said in its own words (D-Bus errors): for the log, never for the typist.
Q_DECLARE_LOGGING_CATEGORY(lcPortal)

// One call of a desktop portal method that answers through an org.freedesktop.portal.Request
// object: the answer comes as that object's Response signal, before or after the method's reply.
// The Request's path is predicted from the handle token and listened on before the call goes
// out (and the path the portal returns is listened on as well, should it differ), so no answer
// is missed. Signals are heard only from the portal's name owner. GUI thread.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    // call: a method of org.freedesktop.portal.Desktop whose last argument is its options
    // (a{sv}); the handle token is added to them. timeLimitMs bounds the wait for both the reply
    // and the Response.
    PortalRequest(const QDBusConnection& bus, const QDBusMessage& call, int timeLimitMs,
                  QObject* parent = nullptr);
    ~PortalRequest() override;

    // Sends the call; returns at once. Exactly one of Answered or Failed follows, from the event
    // loop; after that the request is finished and may be deleted.
    void Send();

Q_SIGNALS:
    // The portal's Response: 0 done, 1 cancelled by the typist, 2 ended otherwise.
    void Answered(uint response, const QVariantMap& results);
    // reason: one sentence for the typist; the portal's own error goes to the log.
    void Failed(const QString& reason);

private Q_SLOTS:
    // The Request's Response signal, delivered by the bus.
    void Response(uint response, const QVariantMap& results);

private:
    bool Listen(const QString& path);
    void StopListening();
    void Fail(const QString& reason);

    QDBusConnection bus_;
    QDBusMessage call_;
    int timeLimitMs_;
    QStringList paths_;
    QTimer timer_;
    bool finished_ = false;
};
