#pragma once

// Shared by MediaPlayer's source files only: libmpv's header as the player compiles it, and the
// tags of its asynchronous requests.

// The deprecated event ids would need cases of their own in the event switch. Include this file
// before any other header that brings in libmpv's.
#define MPV_ENABLE_DEPRECATED 0
#include <QtGlobal>
#include <mpv/client.h>

namespace MediaPlayerInternals {

// Tags of the asynchronous requests: the kind in the low byte, the load generation or seek
// serial it belongs to above it.
enum class Reply : quint64 {
    Ignored = 0,
    LoadFile,
    Duration,
    SeekRefused,
    PausePosition,
    EndPosition,
    CurrentAo,
    AudioDevices,
    AudioFilters,
};

inline quint64 Tag(Reply kind, quint64 serial) {
    return serial << 8 | static_cast<quint64>(kind);
}
inline Reply KindOf(quint64 tag) {
    return static_cast<Reply>(tag & 0xff);
}
inline quint64 SerialOf(quint64 tag) {
    return tag >> 8;
}

} // namespace MediaPlayerInternals
