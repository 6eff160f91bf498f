#pragma once

#include "InstanceChannel.h"

#include <QObject>
#include <QPointer>

class QLocalSocket;

// The answer to one message of the instance socket. A slot of InstanceServer::Received may give
// it at once, or keep this object and give it once the work is done (Defer); the server answers
// Handled for a slot that did neither. The sender's socket may go meanwhile: the answer is then
// dropped. Lives on the GUI thread, as a child of the sender's socket.
class InstanceReply : public QObject {
    Q_OBJECT

public:
    // sender: nullptr for a sender that is not answered (it closed its end).
    InstanceReply(QLocalSocket* sender, QObject* parent);

    // Writes the answer and closes the connection; only the first answer counts.
    void Give(const InstanceChannel::Answer& answer);
    // The answer comes later, through Give.
    void Defer() { deferred_ = true; }

    bool Deferred() const { return deferred_; }

private:
    QPointer<QLocalSocket> sender_;
    bool given_ = false;
    bool deferred_ = false;
};
