#include "InstanceChannel.h"

#include "FileNames.h"
#include "XdgPaths.h"

#include <QDir>

namespace InstanceChannel {
namespace {

const QByteArray OpenWord = "open";
const QByteArray CommandWord = "command";

} // namespace

QString SocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists()
            ? runtime
            : XdgPaths::ProgramCache();
    return folder + QStringLiteral("/Auralis2000.instance");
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
