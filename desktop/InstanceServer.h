#pragma once

#include "InstanceChannel.h"

#include <QObject>

class QLocalServer;
class QLocalSocket;

// The running program's end of the instance socket: later starts hand it their file or command.
// Only the same user's processes are heard (the socket is the user's alone, and each peer's
// credentials are checked); a message over the size limit, garbage, or a peer that says nothing
// is dropped. Lives on the GUI thread.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at InstanceChannel::SocketPath(), taking over a socket left by a program that
    // ended without removing it. False when another program answers there (or it cannot listen).
    bool Listen();

Q_SIGNALS:
    void Received(const InstanceChannel::Message& message);

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QLocalServer* server_;
};
