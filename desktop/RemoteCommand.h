#pragma once

#include "InstanceChannel.h"

#include <QString>

// A later start's end of the instance socket.
namespace RemoteCommand {

// Hands the message to the running program; false when none answers. Only a socket of this
// user's in the private folder is spoken to, and only when the program listening there is this
// user's: anything else could pass the typist's file names to another program. While nothing
// listens yet it tries again for up to patienceMs (a program that has just started may not be
// listening yet). Blocks for at most about a second more than that.
bool Send(const InstanceChannel::Message& message, int patienceMs = 0);

} // namespace RemoteCommand
