#pragma once

#include "SessionState.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A dictation's flags as a WebVTT file beside it, which a proofreader's player (VLC, mpv, a
// browser) shows over the recording: one cue a flag, "?? " and its note, from the flag's
// position for CueSeconds or up to the next flag.
namespace FlagsFile {

inline constexpr double CueSeconds = 5;

// The file for a dictation: its name with ".vtt" in place of its ending ("memo.wav" ->
// "memo.vtt").
QString PathFor(const QString& dictation);

QByteArray WebVtt(const QList<DictationFlag>& flags);

// Writes the file for dictation whole or not at all (an existing file of that name is replaced,
// never a device or FIFO); an empty list writes nothing. Returns why it could not be written,
// for the typist; empty when it was.
QString Write(const QString& dictation, const QList<DictationFlag>& flags);

} // namespace FlagsFile
