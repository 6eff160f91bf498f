/*
 * Sends at most one answer: the first Give sets given_, even when the sender is no longer
 * connected, and later calls do nothing.
 */
#include "InstanceReply.h"

#include <QLocalSocket>
#include <utility>

InstanceReply::InstanceReply(QLocalSocket* sender, QObject* parent)
    : QObject(parent), sender_(sender) {}

void InstanceReply::Give(const InstanceChannel::Answer& answer) {
    if (std::exchange(given_, true))
        return;
    if (sender_ && sender_->state() == QLocalSocket::ConnectedState) {
        sender_->write(InstanceChannel::EncodeAnswer(answer));
        sender_->disconnectFromServer();
    }
}
