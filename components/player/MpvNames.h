#pragma once

// Every libmpv name the player uses: options, properties, commands and their fixed arguments.
// Kept in one place so that a name that changes in a later libmpv is changed here only.
namespace MpvNames {

namespace Option {
inline constexpr char Config[] = "config";
inline constexpr char LoadScripts[] = "load-scripts";
inline constexpr char Ytdl[] = "ytdl";
inline constexpr char LoadStatsOverlay[] = "load-stats-overlay";
inline constexpr char LoadOsdConsole[] = "load-osd-console";
inline constexpr char LoadAutoProfiles[] = "load-auto-profiles";
inline constexpr char Demuxer[] = "demuxer";
inline constexpr char ResumePlayback[] = "resume-playback";
inline constexpr char Terminal[] = "terminal";
inline constexpr char InputDefaultBindings[] = "input-default-bindings";
inline constexpr char InputVoKeyboard[] = "input-vo-keyboard";
inline constexpr char Osc[] = "osc";
inline constexpr char Idle[] = "idle";
inline constexpr char KeepOpen[] = "keep-open";
inline constexpr char Pause[] = "pause";
inline constexpr char Vid[] = "vid";
inline constexpr char Vo[] = "vo";
inline constexpr char HrSeek[] = "hr-seek";
inline constexpr char AudioPitchCorrection[] = "audio-pitch-correction";
inline constexpr char NetworkTimeout[] = "network-timeout";
inline constexpr char TlsVerify[] = "tls-verify";
inline constexpr char AudioFallbackToNull[] = "audio-fallback-to-null";
inline constexpr char Ao[] = "ao";
inline constexpr char AudioDevice[] = "audio-device";
inline constexpr char Volume[] = "volume";
inline constexpr char Hwdec[] = "hwdec";
} // namespace Option

namespace Property {
inline constexpr char TimePos[] = "time-pos";
inline constexpr char Duration[] = "duration";
inline constexpr char Pause[] = "pause";
inline constexpr char EofReached[] = "eof-reached";
inline constexpr char Speed[] = "speed";
inline constexpr char Volume[] = "volume";
inline constexpr char CurrentAo[] = "current-ao";
inline constexpr char Ao[] = "ao";
inline constexpr char AudioDevice[] = "audio-device";
inline constexpr char AudioDeviceList[] = "audio-device-list";
inline constexpr char AudioFilters[] = "af";
inline constexpr char TrackList[] = "track-list";
} // namespace Property

// Keys of one entry of "audio-device-list".
namespace AudioDeviceKey {
inline constexpr char Name[] = "name";
inline constexpr char Description[] = "description";
} // namespace AudioDeviceKey

namespace Command {
inline constexpr char LoadFile[] = "loadfile";
inline constexpr char LoadFileReplace[] = "replace";
// Key of the map that "loadfile" returns.
inline constexpr char PlaylistEntryId[] = "playlist_entry_id";
inline constexpr char Stop[] = "stop";
inline constexpr char Seek[] = "seek";
inline constexpr char SeekAbsoluteExact[] = "absolute+exact";
} // namespace Command

namespace Value {
inline constexpr char Yes[] = "yes";
inline constexpr char No[] = "no";
inline constexpr char Null[] = "null";
inline constexpr char Auto[] = "auto";
inline constexpr char Lavf[] = "lavf";
// The video output of libmpv's render API: the picture goes to a view of ours.
inline constexpr char Libmpv[] = "libmpv";
// Hardware decoding only where libmpv deems it safe (it falls back to the processor otherwise).
inline constexpr char AutoSafe[] = "auto-safe";
inline constexpr char NetworkTimeoutSeconds[] = "15";
// An empty "ao" list lets libmpv try its outputs in its own order.
inline constexpr char AnyAo[] = "";
} // namespace Value

// The lowest level of log messages the player requests; the readable cause of a failure arrives
// only this way.
inline constexpr char LogLevel[] = "warn";
// Log prefix of the audio output layer; its drivers log as "ao/<driver>".
inline constexpr char AoLogPrefix[] = "ao";
// Log prefix of the player core, and the start of its line that refuses a seek in a stream that
// cannot seek; nothing else reports such a refusal.
inline constexpr char CoreLogPrefix[] = "cplayer";
inline constexpr char CannotSeekLog[] = "Cannot seek";
// Log prefix of the video decoder, and the start of its line that says no decoder could be made
// for the picture, the only report of that.
inline constexpr char VideoDecoderLogPrefix[] = "vd";
inline constexpr char NoDecoderLog[] = "Failed to initialize a decoder";
// The stream layer's line that only repeats that opening failed.
inline constexpr char StreamLogPrefix[] = "stream";

} // namespace MpvNames
