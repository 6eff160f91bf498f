#pragma once

#include "InstanceChannel.h"
#include "InstanceReply.h"

#include <QObject>

class QLocalServer;
class QLocalSocket;

// The running program's end of the instance socket: later starts hand it their file or command.
// Which program runs is decided by a lock held for the server's life, so that starts at the same
// moment agree; the socket only carries the messages. Only the same user's processes are heard
// (the socket is the user's alone, and each peer's credentials are checked); a message over the
// size limit, garbage, or a peer that says nothing is dropped. A message is answered once
// Received has returned, so a later start knows it was acted on. Lives on the GUI thread.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        // This is the running program; later starts reach it.
        Listening,
        // Another program runs: hand it the name (RemoteCommand) and end.
        RunsElsewhere,
        // This is the running program, but later starts cannot reach it: Problem() says why.
        Refused,
    };

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Takes the lock and listens at InstanceChannel::SocketPath(), replacing a socket left by a
    // program that ended without removing it; anything else found there is left alone. Called
    // once; does not wait.
    Outcome Listen();
    // Why later starts cannot reach this program, for the typist; empty unless Listen refused.
    const QString& Problem() const { return problem_; }
    // Stops listening (the program is ending): later starts, and those whose connection has not
    // been read yet, find no program to answer them, rather than one that drops their message.
    // The lock is kept until this object ends, so no later start becomes the program meanwhile.
    void Close();

Q_SIGNALS:
    // A message to act on; the sender is answered through reply, or Handled once the slots have
    // returned without answering or deferring. A sender that ended its message by closing its
    // end gets no answer.
    void Received(const InstanceChannel::Message& message, InstanceReply* reply);

private:
    Outcome Refuse(const QString& problem);
    void Accept();
    void Read(QLocalSocket* socket);

    QLocalServer* server_;
    int lock_ = -1;
    QString problem_;
};
