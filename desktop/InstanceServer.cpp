#include "InstanceServer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A peer that has not finished its message by then is dropped.
constexpr int PeerTimeoutMs = 5000;
constexpr int ConnectMs = 1000;

bool IsSameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
           peer.uid == getuid();
}

} // namespace

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen() {
    const QString path = InstanceChannel::SocketPath();
    QDir().mkpath(QFileInfo(path).path());
    // Asked first: listening with the user-only option would rename a new socket over the
    // running program's.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(ConnectMs))
        return false;
    // Whatever stands there now was left by a program that ended without removing it.
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

void InstanceServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Read(socket); });
        QTimer::singleShot(PeerTimeoutMs, socket, [socket] {
            socket->setProperty("late", true);
            socket->abort();
        });
    }
}

void InstanceServer::Read(QLocalSocket* socket) {
    // The message ends where the sender closes its end.
    if (socket->bytesAvailable() > InstanceChannel::MaxMessageBytes) {
        socket->abort();
        return;
    }
    // A message cut short by the time limit is not a message.
    if (socket->state() == QLocalSocket::ConnectedState || socket->property("late").toBool())
        return;
    const std::optional<InstanceChannel::Message> message =
        InstanceChannel::Decode(socket->readAll());
    if (message)
        Q_EMIT Received(*message);
}
