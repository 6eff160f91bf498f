#include "RemoteCommand.h"

#include <QLocalSocket>

namespace RemoteCommand {
namespace {

constexpr int WaitMs = 1000;

} // namespace

bool Send(const InstanceChannel::Message& message) {
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::SocketPath());
    if (!socket.waitForConnected(WaitMs))
        return false;
    socket.write(InstanceChannel::Encode(message));
    if (!socket.waitForBytesWritten(WaitMs))
        return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(WaitMs);
}

} // namespace RemoteCommand
