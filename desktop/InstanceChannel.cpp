#include "InstanceChannel.h"

#include "FileNames.h"
#include "XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstanceChannel {
namespace {

const QByteArray OpenWord = "open";
const QByteArray CommandWord = "command";

bool IsPrivate(const QString& folder) {
    struct stat status {};
    return lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == getuid() && (status.st_mode & 077) == 0;
}

} // namespace

QString PrivateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivate(runtime))
        return runtime;
    const QString cache = XdgPaths::ProgramCache();
    const QByteArray name = QFile::encodeName(cache);
    struct stat status {};
    if (!QDir().mkpath(cache) || lstat(name.constData(), &status) != 0 ||
        !S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
        chmod(name.constData(), S_IRWXU) != 0)
        return {};
    return cache;
}

QString SocketPath() {
    const QString folder = PrivateFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Auralis2000.instance");
}

QString LockPath() {
    const QString folder = PrivateFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Auralis2000.instance.lock");
}

bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
           peer.uid == getuid();
}

QByteArray Encode(const Message& message) {
    return (message.kind == Kind::Open ? OpenWord : CommandWord) + '\n' +
           FileNames::Encode(message.argument);
}

std::optional<Message> Decode(const QByteArray& bytes) {
    if (bytes.size() > MaxMessageBytes)
        return std::nullopt;
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QByteArray word = bytes.left(end);
    Message message;
    if (word == OpenWord)
        message.kind = Kind::Open;
    else if (word == CommandWord)
        message.kind = Kind::Command;
    else
        return std::nullopt;
    message.argument = FileNames::Decode(bytes.mid(end + 1));
    return message;
}

} // namespace InstanceChannel
