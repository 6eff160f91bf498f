#include "InstanceServer.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A peer that has not finished its message by then is dropped.
constexpr int PeerTimeoutMs = 5000;

QString KindOf(mode_t mode) {
    if (S_ISLNK(mode))
        return InstanceServer::tr("a symbolic link");
    if (S_ISDIR(mode))
        return InstanceServer::tr("a folder");
    if (S_ISREG(mode))
        return InstanceServer::tr("a file");
    if (S_ISSOCK(mode))
        return InstanceServer::tr("another user's socket");
    return InstanceServer::tr("a device or pipe");
}

} // namespace

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

// The socket goes before the lock, so that a start that gets the lock finds no live socket.
InstanceServer::~InstanceServer() {
    Close();
    if (lock_ >= 0)
        close(lock_);
}

void InstanceServer::Close() {
    server_->close();
}

InstanceServer::Outcome InstanceServer::Listen() {
    const QString lockPath = InstanceChannel::LockPath();
    if (lockPath.isEmpty())
        return Refuse(tr("Neither $XDG_RUNTIME_DIR nor the program's cache folder is yours "
                         "alone."));
    lock_ = open(QFile::encodeName(lockPath).constData(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    struct stat status {};
    if (lock_ < 0)
        return Refuse(tr("%1 cannot be used as a lock (%2).")
                          .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
    if (fstat(lock_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid()) {
        close(std::exchange(lock_, -1));
        return Refuse(tr("%1 cannot be used as a lock (not a file of yours).").arg(lockPath));
    }
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(std::exchange(lock_, -1));
        if (error == EWOULDBLOCK)
            return Outcome::RunsElsewhere;
        return Refuse(tr("%1 cannot be locked (%2).")
                          .arg(lockPath, QString::fromLocal8Bit(std::strerror(error))));
    }
    // Holding the lock, this is the only program: a socket of ours found now was left by one
    // that ended without removing it. Anything else is not ours to remove.
    const QString path = InstanceChannel::SocketPath();
    if (lstat(QFile::encodeName(path).constData(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode) || status.st_uid != getuid())
            return Refuse(tr("%1 is not Auralis 2000's socket but %2. Remove it and start "
                             "Auralis 2000 again.")
                              .arg(path, KindOf(status.st_mode)));
        QLocalServer::removeServer(path);
    }
    if (!server_->listen(path))
        return Refuse(tr("Auralis 2000 cannot listen at %1 (%2).").arg(path, server_->errorString()));
    return Outcome::Listening;
}

InstanceServer::Outcome InstanceServer::Refuse(const QString& problem) {
    problem_ = problem;
    return Outcome::Refused;
}

void InstanceServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!InstanceChannel::PeerIsThisUser(*socket)) {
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
    if (socket->bytesAvailable() > InstanceChannel::MaxMessageBytes + 1) {
        socket->abort();
        return;
    }
    // A message cut short by the time limit is not a message; a socket answered and closed has
    // nothing more to say.
    if (socket->property("late").toBool() || !socket->isOpen())
        return;
    // The message ends at MessageEnd, or where the sender closes its end.
    const qsizetype end = socket->peek(socket->bytesAvailable()).indexOf(InstanceChannel::MessageEnd);
    if (end < 0 && socket->state() == QLocalSocket::ConnectedState)
        return;
    const QByteArray bytes = socket->readAll();
    const std::optional<InstanceChannel::Message> message =
        InstanceChannel::Decode(end < 0 ? bytes : bytes.left(end));
    if (!message)
        return;
    // What the message sets off may run an event loop of its own, in which the socket can go
    // (and the reply with it).
    const QPointer<InstanceReply> reply = new InstanceReply(end < 0 ? nullptr : socket, socket);
    Q_EMIT Received(*message, reply);
    if (reply && !reply->Deferred())
        reply->Give({});
}
