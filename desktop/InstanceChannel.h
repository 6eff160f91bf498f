#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What one running Auralis 2000 and a later start say to each other over the instance socket:
// one message a connection, a kind and its argument. Pure; shared by both sides.
namespace InstanceChannel {

// A message longer than this is dropped unread.
inline constexpr qsizetype MaxMessageBytes = 64 * 1024;

// The socket's name, in $XDG_RUNTIME_DIR (private to the user), else in the program's cache
// folder.
QString SocketPath();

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
