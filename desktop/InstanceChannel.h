#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QLocalSocket;

// What one running Auralis 2000 and the programs of the typist's session say to each other over
// the instance socket (a later start, --command, the word processor's extension): one message a
// connection, a kind and its argument, ended by MessageEnd; the running program answers once it
// has acted on it (EncodeAnswer: "handled\n", with a line of data for some kinds, or "refused\n"
// and the reason), and a hand-over counts as done only on that answer. Shared by both sides.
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

// Open: the name to open (the command line as one text); Command: an action id. From the word
// processor: Timestamp (no argument) asks for the position as the typist's time mark; GoToMark
// names the cursor's offset in its paragraph in Unicode code points, a line break, then the
// paragraph; PlayFrom gives a sentence's text; Flag a note (may be empty).
enum class Kind { Open, Command, Timestamp, GoToMark, PlayFrom, Flag };

struct Message {
    Kind kind = Kind::Open;
    QString argument;
};

QByteArray Encode(const Message& message);
// Nothing for bytes that are not a message.
std::optional<Message> Decode(const QByteArray& bytes);

// A GoToMark message's argument: the paragraph and the cursor's index in it (in QString's
// units); nothing for an argument that is not one.
struct CursorInParagraph {
    qsizetype at = 0;
    QString paragraph;
};
std::optional<CursorInParagraph> CursorOf(const QString& argument);

// What the running program answers: done, with a line of data for the kinds that ask for one
// (the time mark), or refused, with the reason for the typist.
struct Answer {
    bool handled = true;
    QString text;
};
// "handled\n" (Handled) and the text as a line of its own when there is one, or "refused\n" and
// the reason as a line; line breaks in the text become blanks.
QByteArray EncodeAnswer(const Answer& answer);

} // namespace InstanceChannel
