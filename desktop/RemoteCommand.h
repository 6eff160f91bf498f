#pragma once

#include "InstanceChannel.h"

#include <QString>

// A later start's end of the instance socket.
namespace RemoteCommand {

// How long the running program may take to act on a message before it counts as not answering
// (stopped, ending, or held up).
inline constexpr int AnswerWaitMs = 5000;

// Hands the message to the running program; true once it answers that it has acted on it, false
// when none runs or it does not answer within AnswerWaitMs. Only a socket of this user's in the
// private folder is spoken to, and only when the program listening there is this user's:
// anything else could pass the typist's file names to another program. While nothing listens
// yet it tries again for up to patienceMs (a program that has just started may not be listening
// yet). Blocks for at most about AnswerWaitMs and two seconds more than that.
bool Send(const InstanceChannel::Message& message, int patienceMs = 0);

} // namespace RemoteCommand
