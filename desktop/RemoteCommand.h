#pragma once

#include "InstanceChannel.h"

#include <QString>

// A later start's end of the instance socket.
namespace RemoteCommand {

// Hands the message to the running program; false when none runs (nothing listens). Blocks
// for at most about a second.
bool Send(const InstanceChannel::Message& message);

} // namespace RemoteCommand
