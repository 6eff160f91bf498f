/*
 * Delivers one message over the instance socket and waits for the fixed answer that says it was
 * acted on. Send connects through Connect, which looks at the socket file afresh on each try, then
 * checks the peer before the first byte is written. A step that fails or runs out of time makes
 * the result false.
 */
#include "RemoteCommand.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace RemoteCommand {
namespace {

constexpr int WaitMs = 1000;
constexpr int RetryMs = 50;

// lstat does not follow a symbolic link, so a link to a socket fails the S_ISSOCK test whoever
// owns it.
bool IsOurSocket(const QString& path) {
    struct stat status {};
    return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISSOCK(status.st_mode) && status.st_uid == getuid();
}

bool Connect(QLocalSocket& socket, int patienceMs) {
    const QString path = InstanceChannel::SocketPath();
    const QDeadlineTimer patience(patienceMs);
    for (;;) {
        if (IsOurSocket(path)) {
            socket.connectToServer(path);
            if (socket.waitForConnected(WaitMs))
                return true;
            // A program that does not take the connection in time is not one to wait for.
            if (socket.error() != QLocalSocket::ConnectionRefusedError &&
                socket.error() != QLocalSocket::ServerNotFoundError)
                return false;
        }
        // Tested after the attempt, so a patience of 0 still gives one try.
        if (patience.hasExpired())
            return false;
        QThread::msleep(RetryMs);
    }
}

} // namespace

bool Send(const InstanceChannel::Message& message, int patienceMs) {
    QLocalSocket socket;
    if (!Connect(socket, patienceMs))
        return false;
    if (!InstanceChannel::PeerIsThisUser(socket))
        return false;
    socket.write(InstanceChannel::Encode(message) + InstanceChannel::MessageEnd);
    if (!socket.waitForBytesWritten(WaitMs))
        return false;
    const QByteArray handled(InstanceChannel::Handled);
    QByteArray answer;
    const QDeadlineTimer deadline(AnswerWaitMs);
    // The answer may come in pieces. One deadline spans them all, and no more is read than the
    // expected length.
    while (answer.size() < handled.size()) {
        // The answer may come with the program's end of the connection closing.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(int(deadline.remainingTime())) &&
            socket.bytesAvailable() == 0)
            return false;
        answer += socket.read(handled.size() - answer.size());
    }
    return answer == handled;
}

} // namespace RemoteCommand
