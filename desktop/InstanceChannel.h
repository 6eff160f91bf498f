#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QLocalSocket;

// What one running Auralis 2000 and a later start say to each other over the instance socket:
// one message a connection, a kind and its argument, ended by MessageEnd; the running program
// answers Handled once it has acted on it, and a hand-over counts as done only on that answer.
// Shared by both sides.
namespace InstanceChannel {

// A message longer than this is dropped unread.
inline constexpr qsizetype MaxMessageBytes = 64 * 1024;
// Ends a message: no name or action id holds a NUL byte. (A sender that ends its message by
// closing its end instead is heard too, and gets no answer.)
inline constexpr char MessageEnd = '\0';
// The running program's answer to a message it has acted on.
inline constexpr char Handled[] = "handled\n";

// The folder of the socket and its lock: $XDG_RUNTIME_DIR when it is this user's alone (owned by
// the user, no access for anybody else), else the program's cache folder, made the user's alone.
// Empty when neither can be had: a shared folder would let another user receive the typist's
// file names or answer in place of the program.
QString PrivateFolder();
// The socket's name in PrivateFolder(); empty when there is none.
QString SocketPath();
// The lock held by the running program for as long as it runs; empty when there is no folder.
QString LockPath();

// Whether the process at the other end of a connected socket is this user's (SO_PEERCRED).
bool PeerIsThisUser(const QLocalSocket& socket);

enum class Kind { Open, Command };

struct Message {
    Kind kind = Kind::Open;
    // The name to open (the command line as one text), or an action id.
    QString argument;
};

QByteArray Encode(const Message& message);
// Nothing for bytes that are not a message.
std::optional<Message> Decode(const QByteArray& bytes);

} // namespace InstanceChannel
