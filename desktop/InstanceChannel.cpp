/*
 * Finds the private folder for the socket and its lock, compares the user at the other end with
 * this one, and turns messages and answers into bytes and messages back. Both the socket and the
 * lock path come from PrivateFolder, so without a folder both are empty. Encode and Decode share
 * the Words table, so a kind must be listed there to travel; neither adds nor strips MessageEnd.
 */
#include "InstanceChannel.h"

#include "FileNames.h"
#include "XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstanceChannel {
namespace {

struct Word {
    Kind kind;
    const char* word;
};

const Word Words[] = {
    {Kind::Open, "open"},          {Kind::Command, "command"},     {Kind::Timestamp, "timestamp"},
    {Kind::GoToMark, "goto-mark"}, {Kind::PlayFrom, "play-from"}, {Kind::Flag, "flag"},
};

bool IsPrivate(const QString& folder) {
    struct stat status {};
    // lstat does not follow a symbolic link, so a link to a folder is refused. Mode 0750 fails as
    // well: 0750 & 077 leaves 050.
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
    // Unlike the runtime folder, this one is corrected: chmod takes away group and other access
    // once type and owner are confirmed.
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
    for (const Word& word : Words)
        if (word.kind == message.kind)
            return QByteArray(word.word) + '\n' + FileNames::Encode(message.argument);
    return {};
}

std::optional<CursorInParagraph> CursorOf(const QString& argument) {
    const qsizetype lineEnd = argument.indexOf(QLatin1Char('\n'));
    bool number = false;
    const qsizetype codePoints = argument.left(std::max<qsizetype>(lineEnd, 0)).toLongLong(&number);
    if (lineEnd < 0 || !number || codePoints < 0)
        return std::nullopt;
    CursorInParagraph cursor{0, argument.mid(lineEnd + 1)};
    // Code points to UTF-16 units: a character outside the basic plane takes two.
    for (qsizetype counted = 0; counted < codePoints; ++counted) {
        // The end of the paragraph is a valid position: 3, a line break and abc give index 3,
        // while 4 finds no character left and gives nothing.
        if (cursor.at >= cursor.paragraph.size())
            return std::nullopt;
        cursor.at += cursor.paragraph[cursor.at].isHighSurrogate() ? 2 : 1;
    }
    return cursor;
}

QByteArray EncodeAnswer(const Answer& answer) {
    QByteArray encoded = answer.handled ? QByteArray(Handled) : QByteArrayLiteral("refused\n");
    // A refusal has a second line even when the reason is empty; a handled answer has one only for
    // text.
    if (!answer.text.isEmpty() || !answer.handled)
        encoded += QString(answer.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n';
    return encoded;
}

std::optional<Message> Decode(const QByteArray& bytes) {
    if (bytes.size() > MaxMessageBytes)
        return std::nullopt;
    // Only the first line break separates word and argument, so the argument may hold more of
    // them.
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QByteArray word = bytes.left(end);
    for (const Word& known : Words)
        if (word == known.word)
            return Message{known.kind, FileNames::Decode(bytes.mid(end + 1))};
    return std::nullopt;
}

} // namespace InstanceChannel
