#include "MediaPlayer.h"

#include "Addresses.h"
#include "FileNames.h"
#include "MediaPlayerInternals.h"
#include "MpvLibrary.h"
#include "MpvNames.h"
#include "MpvVideoView.h"
#include "ReadableFile.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <utility>
#include <vector>

using namespace MediaPlayerInternals;

namespace {

// Identifiers of the observed properties.
enum class Observed : quint64 {
    TimePos = 1,
    Duration,
    Pause,
    EofReached,
    Speed,
    CurrentAo,
    TrackList
};

// Whether a track list (libmpv's node) holds a moving picture: a video track that is no album
// cover.
bool HoldsVideo(const mpv_node& list) {
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return false;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& track = list.u.list->values[i];
        if (track.format != MPV_FORMAT_NODE_MAP)
            continue;
        bool video = false;
        bool cover = false;
        for (int k = 0; k < track.u.list->num; ++k) {
            const char* key = track.u.list->keys[k];
            const mpv_node& value = track.u.list->values[k];
            if (qstrcmp(key, "type") == 0 && value.format == MPV_FORMAT_STRING)
                video = qstrcmp(value.u.string, "video") == 0;
            else if (qstrcmp(key, "albumart") == 0 && value.format == MPV_FORMAT_FLAG)
                cover = value.u.flag != 0;
        }
        if (video && !cover)
            return true;
    }
    return false;
}

void Observe(mpv_handle* engine, Observed id, const char* property, mpv_format format) {
    MpvApi::mpv_observe_property(engine, static_cast<quint64>(id), property, format);
}

// A failure that is not an engine error code: the engine turned the name into a playlist.
constexpr int RedirectFailure = 1;

// At the end, a final position this close to the duration counts as the whole file played.
constexpr double EndTolerance = 0.25;
constexpr double MinRate = 0.01;
constexpr double MaxRate = 100;
constexpr int MaxLogLines = 64;

// Schemes of the web addresses the player opens. Others (libmpv knows fd://, edl://, memory://
// and more) are refused, so that a name can only name media.
const QStringList& PlayableSchemes() {
    static const QStringList schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
        QStringLiteral("rtsp"), QStringLiteral("mms"),   QStringLiteral("mmsh"),
    };
    return schemes;
}

} // namespace

void MediaPlayer::EngineDeleter::operator()(mpv_handle* engine) const {
    MpvApi::mpv_terminate_destroy(engine);
}

MediaPlayer::MediaPlayer(QWidget* parent, const QList<QPair<QByteArray, QByteArray>>& engineOptions)
    : MediaPlayerControl(parent), m_options(PlayerOptions::Load()) {
    BuildDisplay();
    UpdateDisplay();
    m_engineOptions = engineOptions;
    // Loading libmpv holds the dynamic loader's lock for a while, and building and showing the
    // window loads plugins too, so the engine starts loading once the event loop runs: after the
    // window has been built and asked to show (starting from within the show made the window
    // come up later).
    QTimer::singleShot(0, this, &MediaPlayer::LoadEngine);
}

void MediaPlayer::LoadEngine() {
    MpvLibrary::Load(this, [this, engineOptions = m_engineOptions](const QString& failure) {
        if (failure.isEmpty())
            CreateEngine(engineOptions);
        else
            EngineFailed(tr("libmpv could not be loaded: %1").arg(failure));
        m_engineStarting = false;
        // A name written while the engine was starting is loaded (or refused) now.
        if (m_openState == Opening) {
            const bool playOnLoad = m_playOnLoad;
            const std::optional<double> seekOnLoad = m_seekOnLoad;
            SetFileName(m_fileName);
            m_playOnLoad = playOnLoad;
            m_seekOnLoad = seekOnLoad;
        }
    });
}

MediaPlayer::~MediaPlayer() {
    EndEngine();
}

void MediaPlayer::EndEngine() {
    // The view's renderer goes first: libmpv aborts the program when a core ends under a live
    // renderer.
    if (m_videoView)
        m_videoView->Release();
    // libmpv calls the wakeup callback under its own lock, so once it is cleared no call is
    // running or will run; posted drains find no engine, or die with this object.
    if (m_engine)
        MpvApi::mpv_set_wakeup_callback(m_engine.get(), nullptr, nullptr);
    m_engine.reset();
}

void MediaPlayer::CreateEngine(const QList<QPair<QByteArray, QByteArray>>& engineOptions) {
    std::setlocale(LC_NUMERIC, "C");
    m_engine.reset(MpvApi::mpv_create());
    if (!m_engine) {
        EngineFailed(tr("out of memory"));
        return;
    }
    using namespace MpvNames;
    // The engine opens the named media and nothing else: no configuration files, scripts,
    // web-video hook, automatic profiles, key bindings or terminal. lavf alone demuxes, so a
    // text playlist under a media name fails instead of playing what it lists. Paused and idle
    // on load, kept open at the end; no picture decoded until a view asks for one.
    QList<QPair<QByteArray, QByteArray>> options{
        {Option::Config, Value::No},
        {Option::LoadScripts, Value::No},
        {Option::Ytdl, Value::No},
        {Option::LoadStatsOverlay, Value::No},
        {Option::LoadOsdConsole, Value::No},
        {Option::LoadAutoProfiles, Value::No},
        {Option::Demuxer, Value::Lavf},
        {Option::ResumePlayback, Value::No},
        {Option::Terminal, Value::No},
        {Option::InputDefaultBindings, Value::No},
        {Option::InputVoKeyboard, Value::No},
        {Option::Osc, Value::No},
        {Option::Idle, Value::Yes},
        {Option::KeepOpen, Value::Yes},
        {Option::Pause, Value::Yes},
        {Option::Vid, Value::No},
        {Option::Vo, Value::Libmpv},
        {Option::HrSeek, Value::Yes},
        {Option::AudioPitchCorrection, Value::Yes},
        {Option::NetworkTimeout, Value::NetworkTimeoutSeconds},
        {Option::TlsVerify, Value::Yes},
        // A missing sound device leaves the file playable; the player notices and says so.
        {Option::AudioFallbackToNull, Value::Yes},
        {Option::Volume, QByteArray::number(m_options.volume)},
        // Named either way, so that no libmpv default decides.
        {Option::Hwdec, m_options.hardwareDecoding ? Value::AutoSafe : Value::No},
    };
    if (m_options.audioOutput == PlayerOptions::NullOutput)
        options.append(qMakePair(QByteArray(Option::Ao), QByteArray(Value::Null)));
    else if (m_options.audioOutput != PlayerOptions::AutoOutput)
        options.append(qMakePair(QByteArray(Option::AudioDevice), m_options.audioOutput.toUtf8()));
    options.append(engineOptions);
    for (const auto& [name, value] : std::as_const(options)) {
        if (name == Option::Ao)
            m_noSoundChosen = value == Value::Null;
        if (MpvApi::mpv_set_option_string(m_engine.get(), name.constData(), value.constData()) <
            0) {
            EngineFailed(
                tr("option %1=%2 refused").arg(QString::fromUtf8(name), QString::fromUtf8(value)));
            return;
        }
    }
    const int started = MpvApi::mpv_initialize(m_engine.get());
    if (started < 0) {
        EngineFailed(QString::fromUtf8(MpvApi::mpv_error_string(started)));
        return;
    }
    MpvApi::mpv_request_log_messages(m_engine.get(), LogLevel);
    Observe(m_engine.get(), Observed::TimePos, Property::TimePos, MPV_FORMAT_DOUBLE);
    Observe(m_engine.get(), Observed::Duration, Property::Duration, MPV_FORMAT_DOUBLE);
    Observe(m_engine.get(), Observed::Pause, Property::Pause, MPV_FORMAT_FLAG);
    Observe(m_engine.get(), Observed::EofReached, Property::EofReached, MPV_FORMAT_FLAG);
    Observe(m_engine.get(), Observed::Speed, Property::Speed, MPV_FORMAT_DOUBLE);
    Observe(m_engine.get(), Observed::CurrentAo, Property::CurrentAo, MPV_FORMAT_STRING);
    Observe(m_engine.get(), Observed::TrackList, Property::TrackList, MPV_FORMAT_NODE);
    MpvApi::mpv_set_wakeup_callback(m_engine.get(), &MediaPlayer::WakeUp, this);
    if (m_startRate)
        SetNumber(Property::Speed, *m_startRate);
    if (!m_audioFilters.isEmpty())
        SetAudioFilters(m_audioFilters);
}

void MediaPlayer::EngineFailed(const QString& cause) {
    EndEngine();
    SetStatus(tr("The player engine could not start: %1").arg(cause));
}

void MediaPlayer::WakeUp(void* player) {
    auto* self = static_cast<MediaPlayer*>(player);
    if (!self->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(self, &MediaPlayer::DrainEvents, Qt::QueuedConnection);
}

void MediaPlayer::DrainEvents() {
    // Cleared first: a wakeup that arrives while draining posts the next drain.
    m_drainPosted = false;
    while (m_engine) {
        const mpv_event* event = MpvApi::mpv_wait_event(m_engine.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        // A handler's signals may run a nested event loop that drains further events; the
        // event is not touched after its handler returns.
        HandleEvent(*event);
    }
    ResolveFailure();
    ResolveAudio();
}

void MediaPlayer::HandleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_NONE:
    case MPV_EVENT_CLIENT_MESSAGE:
    case MPV_EVENT_VIDEO_RECONFIG:
    case MPV_EVENT_HOOK:
    // Only seen if the GUI thread stalled for a thousand events; the observed properties
    // still bring the current values.
    case MPV_EVENT_QUEUE_OVERFLOW:
        return;
    case MPV_EVENT_SHUTDOWN:
        HandleShutdown();
        return;
    case MPV_EVENT_LOG_MESSAGE:
        HandleLogMessage(event);
        return;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (KindOf(event.reply_userdata) == Reply::AudioFilters && event.error < 0)
            SetStatus(tr("The sound filters were refused: %1")
                          .arg(QString::fromUtf8(MpvApi::mpv_error_string(event.error))));
        return;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        HandleGetReply(event);
        return;
    case MPV_EVENT_COMMAND_REPLY:
        HandleCommandReply(event);
        return;
    case MPV_EVENT_START_FILE:
        m_engineEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        return;
    case MPV_EVENT_END_FILE:
        HandleEndFile(event);
        return;
    case MPV_EVENT_FILE_LOADED:
        HandleFileLoaded();
        return;
    case MPV_EVENT_AUDIO_RECONFIG:
        // The observed current-ao may not change across a reopening that failed again.
        Request(Tag(Reply::CurrentAo, m_generation), MpvNames::Property::CurrentAo,
                MPV_FORMAT_STRING);
        return;
    case MPV_EVENT_SEEK:
        m_seekStarted = m_seeking;
        return;
    case MPV_EVENT_PLAYBACK_RESTART:
        // Exact seeks land on their target. The engine's own position is no witness here: after
        // a seek while paused it reads short of the target by what its audio output holds.
        if (m_seekStarted && IsCurrentEntry())
            FinishSeek(m_position);
        return;
    case MPV_EVENT_PROPERTY_CHANGE:
        HandlePropertyChange(event);
        return;
    }
}

void MediaPlayer::HandlePropertyChange(const mpv_event& event) {
    const auto& property = *static_cast<const mpv_event_property*>(event.data);
    const bool isDouble = property.format == MPV_FORMAT_DOUBLE;
    const bool isFlag = property.format == MPV_FORMAT_FLAG;
    const double number = isDouble ? *static_cast<const double*>(property.data) : 0.0;
    const bool flag = isFlag && *static_cast<const int*>(property.data) != 0;
    // Reports about a file that is still opening, or about an abandoned one, are not ours.
    const bool ofOpenFile = IsOpen() && IsCurrentEntry();
    switch (static_cast<Observed>(event.reply_userdata)) {
    case Observed::TimePos:
        // Only a playing engine moves the position (and only then reports it truthfully).
        if (isDouble && ofOpenFile && !m_enginePaused && !m_seeking && !m_endPending && !m_atEnd) {
            m_position = Clamped(number);
            UpdateDisplay();
        }
        return;
    case Observed::Duration:
        if (isDouble && ofOpenFile && number != m_duration) {
            const double old = std::exchange(m_duration, number);
            UpdateDisplay();
            Q_EMIT DurationChanged(old, number);
        }
        return;
    case Observed::Pause:
        if (isFlag) {
            const int before = PlayState();
            m_paused = m_enginePaused = flag;
            // The position where playback halted may come after its last report.
            if (flag && ofOpenFile)
                Request(Tag(Reply::PausePosition, m_seekSerial), MpvNames::Property::TimePos,
                        MPV_FORMAT_DOUBLE);
            UpdateDisplay();
            EmitPlayStateIfChanged(before);
        }
        return;
    case Observed::EofReached:
        // While a seek is under way the report may still be about where playback was before it
        // (a paused engine at the end reports late): the seek's completion decides.
        if (flag && ofOpenFile && !m_seeking && !m_endPending && !m_atEnd) {
            // The last position report may still be on its way: ask for the final one.
            m_endPending = true;
            Request(Tag(Reply::EndPosition, m_generation), MpvNames::Property::TimePos,
                    MPV_FORMAT_DOUBLE);
        } else if (isFlag && !flag && (m_endPending || m_atEnd)) {
            const int before = PlayState();
            m_endPending = m_atEnd = false;
            UpdateDisplay();
            EmitPlayStateIfChanged(before);
        }
        return;
    case Observed::Speed:
        if (isDouble)
            m_rate = number;
        return;
    case Observed::CurrentAo:
        SetCurrentAo(property.format == MPV_FORMAT_STRING
                         ? QString::fromUtf8(*static_cast<char* const*>(property.data))
                         : QString());
        return;
    case Observed::TrackList: {
        const bool hasVideo =
            property.format == MPV_FORMAT_NODE && HoldsVideo(*static_cast<mpv_node*>(property.data));
        if (hasVideo != m_hasVideo) {
            m_hasVideo = hasVideo;
            Q_EMIT VideoChanged(hasVideo);
        }
        return;
    }
    }
}

void MediaPlayer::HandleGetReply(const mpv_event& event) {
    const auto& property = *static_cast<const mpv_event_property*>(event.data);
    const bool ok = event.error >= 0 && property.format != MPV_FORMAT_NONE;
    const quint64 serial = SerialOf(event.reply_userdata);
    const bool ofThisLoad = serial == m_generation && IsOpen();
    switch (KindOf(event.reply_userdata)) {
    case Reply::Duration:
        if (ofThisLoad) {
            const double length = ok ? *static_cast<const double*>(property.data) : 0.0;
            const double old = std::exchange(m_duration, length);
            UpdateDisplay();
            Q_EMIT DurationChanged(old, length);
            Q_EMIT PositionChanged(m_position, m_position);
        }
        return;
    case Reply::SeekRefused:
        if (serial == m_seekSerial && m_seeking && IsOpen())
            FinishSeek(ok ? *static_cast<const double*>(property.data) : m_positionBeforeSeek);
        return;
    case Reply::PausePosition:
        if (ok && serial == m_seekSerial && IsOpen() && !m_seeking && !m_endPending && !m_atEnd) {
            m_position = Clamped(*static_cast<const double*>(property.data));
            UpdateDisplay();
        }
        return;
    case Reply::EndPosition:
        if (ofThisLoad && m_endPending)
            FinishEnd(ok ? *static_cast<const double*>(property.data) : m_duration);
        return;
    case Reply::CurrentAo:
        if (ok)
            SetCurrentAo(QString::fromUtf8(*static_cast<char* const*>(property.data)));
        return;
    case Reply::AudioDevices:
        if (ok)
            ShowAudioOutputs(event);
        return;
    case Reply::Ignored:
    case Reply::LoadFile:
    case Reply::AudioFilters:
        return;
    }
}

void MediaPlayer::HandleCommandReply(const mpv_event& event) {
    const quint64 serial = SerialOf(event.reply_userdata);
    switch (KindOf(event.reply_userdata)) {
    case Reply::LoadFile: {
        if (serial != m_generation || m_openState != Opening)
            return;
        if (event.error < 0) {
            m_failure = event.error;
            return;
        }
        const mpv_node& result = static_cast<const mpv_event_command*>(event.data)->result;
        if (result.format != MPV_FORMAT_NODE_MAP)
            return;
        const mpv_node_list& map = *result.u.list;
        for (int i = 0; i < map.num; ++i) {
            if (qstrcmp(map.keys[i], MpvNames::Command::PlaylistEntryId) == 0 &&
                map.values[i].format == MPV_FORMAT_INT64)
                m_entryId = map.values[i].u.int64;
        }
        return;
    }
    case Reply::SeekRefused:
        if (event.error < 0 && serial == m_seekSerial)
            SeekRefused();
        return;
    case Reply::Ignored:
    case Reply::PausePosition:
    case Reply::Duration:
    case Reply::EndPosition:
    case Reply::CurrentAo:
    case Reply::AudioDevices:
    case Reply::AudioFilters:
        return;
    }
}

void MediaPlayer::HandleEndFile(const mpv_event& event) {
    const auto& end = *static_cast<const mpv_event_end_file*>(event.data);
    if (end.playlist_entry_id == m_engineEntry)
        m_engineEntry = -1;
    if (m_entryId < 0 || end.playlist_entry_id != m_entryId)
        return;
    m_entryId = -1;
    switch (end.reason) {
    case MPV_END_FILE_REASON_ERROR:
        m_failure = end.error < 0 ? end.error : MPV_ERROR_GENERIC;
        return;
    case MPV_END_FILE_REASON_REDIRECT:
        // The name turned out to be a list of other names: play none of them.
        Command(Tag(Reply::Ignored, 0), {MpvNames::Command::Stop});
        m_failure = RedirectFailure;
        return;
    case MPV_END_FILE_REASON_EOF:
        // Only where keep-open does not hold; the file is gone, so it ends and closes.
        ResetTo(Closed);
        Q_EMIT EndOfStream(ReachedEnd);
        return;
    case MPV_END_FILE_REASON_STOP:
    case MPV_END_FILE_REASON_QUIT:
        ResetTo(Closed);
        return;
    }
}

void MediaPlayer::HandleFileLoaded() {
    if (m_openState != Opening || !IsCurrentEntry())
        return;
    m_position = 0.0;
    m_openState = Open;
    m_paused = m_stopped = true;
    // The loaded file's PositionChanged waits for this reply, so that its receivers see the
    // duration too.
    Request(Tag(Reply::Duration, m_generation), MpvNames::Property::Duration, MPV_FORMAT_DOUBLE);
    UpdateDisplay();
    Q_EMIT OpenStateChanged(Opening, Open);
    Q_EMIT PlayStateChanged(PlayState());
    // After the receivers of the open file (a resume among them): the newer request wins.
    if (const std::optional<double> seek = std::exchange(m_seekOnLoad, std::nullopt);
        seek && IsOpen())
        SetCurrentPosition(*seek);
    if (std::exchange(m_playOnLoad, false) && IsOpen())
        Play();
}

void MediaPlayer::HandleLogMessage(const mpv_event& event) {
    const auto& message = *static_cast<const mpv_event_log_message*>(event.data);
    LogLine line{QString::fromUtf8(message.prefix), QString::fromUtf8(message.text).trimmed()};
    if (line.prefix == QLatin1String(MpvNames::CoreLogPrefix) &&
        line.text.startsWith(QLatin1String(MpvNames::CannotSeekLog))) {
        SeekRefused();
        return;
    }
    // The only report of a picture that no decoder can read; the sound plays on without it.
    // Other errors of the decoder (a hardware decoder that falls back to the processor, a
    // damaged frame) leave a picture to show.
    if (line.prefix == QLatin1String(MpvNames::VideoDecoderLogPrefix) &&
        line.text.startsWith(QLatin1String(MpvNames::NoDecoderLog))) {
        SetVideoProblem(line.text);
        return;
    }
    const QLatin1String audio(MpvNames::AoLogPrefix);
    const bool fromAudio = line.prefix == audio || line.prefix.startsWith(audio + QLatin1Char('/'));
    QList<LogLine>& log = fromAudio ? m_audioLog : m_loadLog;
    if (log.size() < MaxLogLines)
        log.append(std::move(line));
}

void MediaPlayer::HandleShutdown() {
    const bool wasLoaded = m_openState != Closed;
    EndEngine();
    SetStatus(tr("The player engine has stopped"));
    ResetTo(Closed);
    if (wasLoaded)
        Q_EMIT Error();
}

void MediaPlayer::ResolveFailure() {
    const int failure = std::exchange(m_failure, 0);
    if (failure == 0)
        return;
    SetStatus(FailureText(failure));
    ResetTo(Closed);
    Q_EMIT Error();
}

void MediaPlayer::FinishEnd(double position) {
    const int before = PlayState();
    m_endPending = false;
    m_atEnd = true;
    // The engine holds the position just short of the end; a stream that stopped early keeps
    // its true position so that the end is reported honestly.
    const bool whole = IsAtEnd(position);
    m_position = whole ? m_duration : Clamped(position);
    if (!whole && m_duration > 0)
        SetStatus(tr("The stream ended before its end: the connection was cut"));
    UpdateDisplay();
    EmitPlayStateIfChanged(before);
    Q_EMIT EndOfStream(whole || m_duration <= 0 ? ReachedEnd : EndedEarly);
}

void MediaPlayer::SeekRefused() {
    if (!m_seeking || !IsOpen())
        return;
    SetStatus(tr("Cannot seek in this stream"));
    // The position stays where playback is; ask where that is.
    Request(Tag(Reply::SeekRefused, m_seekSerial), MpvNames::Property::TimePos, MPV_FORMAT_DOUBLE);
}

void MediaPlayer::FinishSeek(double position) {
    m_seeking = m_seekStarted = false;
    m_position = Clamped(position);
    UpdateDisplay();
    Q_EMIT PositionChanged(m_positionBeforeSeek, m_position);
    // An engine paused (or asked to pause) reports no end for a seek onto the end, as keep-open
    // holds it there; it is the end all the same, and Play() then starts from the beginning.
    if (IsOpen() && !m_seeking && m_paused && !m_endPending && !m_atEnd && IsAtEnd(m_position))
        FinishEnd(m_position);
}

QString MediaPlayer::FileName() const {
    return m_fileName;
}

void MediaPlayer::SetFileName(const QString& name) {
    ++m_generation;
    m_fileName = name;
    m_failure = 0;
    m_loadLog.clear();
    m_audioLog.clear();
    m_audioProblem.clear();
    m_currentAo.clear();
    SetVideoProblem({});
    const auto refuse = [this](const QString& cause) {
        if (m_engine)
            Command(Tag(Reply::Ignored, 0), {MpvNames::Command::Stop});
        SetStatus(cause);
        ResetTo(Closed);
        // From the event loop, as every other failure: the caller's reaction to Error() never
        // runs inside this call.
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_generation] {
                if (generation == m_generation)
                    Q_EMIT Error();
            },
            Qt::QueuedConnection);
    };
    if (name.isEmpty()) {
        if (m_engine) {
            Command(Tag(Reply::Ignored, 0), {MpvNames::Command::Stop});
            SetStatus({});
        }
        ResetTo(Closed);
        return;
    }
    if (!m_engine) {
        if (m_engineStarting)
            ResetTo(Opening);
        else
            refuse(m_status);
        return;
    }
    SetStatus({});
    QString target = Addresses::LocalFileOf(name);
    if (Addresses::IsWebAddress(name)) {
        const QString scheme = QUrl(name).scheme().toLower();
        if (!PlayableSchemes().contains(scheme)) {
            refuse(tr("Cannot open address: unsupported kind of address \"%1\"").arg(scheme));
            return;
        }
    } else {
        if (ReadableFile::IsFolder(target)) {
            refuse(tr("Cannot open file: %1 is a folder").arg(name));
            return;
        }
        // Absolute, so that a name such as "-" cannot mean anything but a file.
        target = QFileInfo(target).absoluteFilePath();
    }
    SetFlag(MpvNames::Property::Pause, true);
    const QByteArray encoded = FileNames::Encode(target);
    Command(Tag(Reply::LoadFile, m_generation),
            {MpvNames::Command::LoadFile, encoded.constData(), MpvNames::Command::LoadFileReplace});
    ResetTo(Opening);
}

double MediaPlayer::CurrentPosition() const {
    return m_position;
}

void MediaPlayer::SetCurrentPosition(double seconds) {
    if (std::isnan(seconds))
        return;
    if (m_openState == Opening) {
        m_seekOnLoad = seconds;
        return;
    }
    if (!IsOpen())
        return;
    const int before = PlayState();
    SeekTo(seconds);
    EmitPlayStateIfChanged(before);
}

double MediaPlayer::Duration() const {
    return m_duration;
}

void MediaPlayer::SetRate(double rate) {
    if (!(rate > 0))
        return;
    if (m_engineStarting)
        m_startRate = std::clamp(rate, MinRate, MaxRate);
    else if (m_engine)
        SetNumber(MpvNames::Property::Speed, std::clamp(rate, MinRate, MaxRate));
}

void MediaPlayer::SetAudioFilters(const QString& filters) {
    m_audioFilters = filters;
    if (m_engine)
        SetText(MpvNames::Property::AudioFilters, filters.toUtf8(), Tag(Reply::AudioFilters, 0));
}

int MediaPlayer::PlayState() const {
    if (!IsOpen() || m_stopped || m_atEnd)
        return Stopped;
    return m_paused ? Paused : Playing;
}

void MediaPlayer::Play() {
    if (m_openState == Opening) {
        m_playOnLoad = true;
        return;
    }
    if (!IsOpen()) {
        if (m_status.isEmpty())
            SetStatus(tr("Nothing to play: no file is loaded"));
        return;
    }
    if (!m_audioProblem.isEmpty()) {
        SetStatus(m_audioProblem);
        return;
    }
    const int before = PlayState();
    // Also when a seek onto the end is still under way: the end is where it is going.
    if (m_atEnd || m_endPending || (m_seeking && IsAtEnd(m_position)))
        SeekTo(0);
    m_stopped = m_paused = false;
    SetFlag(MpvNames::Property::Pause, false);
    UpdateDisplay();
    EmitPlayStateIfChanged(before);
}

void MediaPlayer::Pause() {
    m_playOnLoad = false;
    if (!IsOpen())
        return;
    const int before = PlayState();
    m_paused = true;
    SetFlag(MpvNames::Property::Pause, true);
    UpdateDisplay();
    EmitPlayStateIfChanged(before);
}

void MediaPlayer::Stop() {
    m_playOnLoad = false;
    if (!IsOpen())
        return;
    const int before = PlayState();
    m_paused = m_stopped = true;
    SetFlag(MpvNames::Property::Pause, true);
    SeekTo(0);
    EmitPlayStateIfChanged(before);
}

double MediaPlayer::Rate() const {
    return m_rate;
}

void MediaPlayer::ResetTo(OpenStateValue state) {
    const int before = PlayState();
    const OpenStateValue oldState = std::exchange(m_openState, state);
    const double oldDuration = std::exchange(m_duration, 0.0);
    const double oldPosition = std::exchange(m_position, 0.0);
    m_entryId = -1;
    m_paused = m_stopped = true;
    m_playOnLoad = m_endPending = m_atEnd = m_seeking = m_seekStarted = false;
    m_seekOnLoad.reset();
    UpdateDisplay();
    if (oldState != state)
        Q_EMIT OpenStateChanged(oldState, state);
    if (oldDuration != 0.0)
        Q_EMIT DurationChanged(oldDuration, 0.0);
    if (oldPosition != 0.0)
        Q_EMIT PositionChanged(oldPosition, 0.0);
    EmitPlayStateIfChanged(before);
}

void MediaPlayer::SeekTo(double seconds) {
    const double target = Clamped(seconds);
    if (!m_seeking)
        m_positionBeforeSeek = m_position;
    m_seeking = true;
    m_seekStarted = false;
    m_position = target;
    if (m_duration <= 0 || target < m_duration)
        m_endPending = m_atEnd = false;
    const QByteArray position = QByteArray::number(target, 'f', 6);
    Command(Tag(Reply::SeekRefused, ++m_seekSerial),
            {MpvNames::Command::Seek, position.constData(), MpvNames::Command::SeekAbsoluteExact});
    UpdateDisplay();
}

bool MediaPlayer::IsAtEnd(double position) const {
    return m_duration > 0 && position >= m_duration - EndTolerance;
}

bool MediaPlayer::IsOpen() const {
    return m_openState == Open;
}

bool MediaPlayer::IsCurrentEntry() const {
    return m_entryId >= 0 && m_engineEntry == m_entryId;
}

double MediaPlayer::Clamped(double seconds) const {
    return m_duration > 0 ? std::clamp(seconds, 0.0, m_duration) : std::max(seconds, 0.0);
}

void MediaPlayer::EmitPlayStateIfChanged(int before) {
    const int now = PlayState();
    if (now != before)
        Q_EMIT PlayStateChanged(now);
}

QString MediaPlayer::FailureText(int failure) const {
    switch (failure) {
    case RedirectFailure:
        return tr("Cannot play a playlist or folder, only a single media file");
    case MPV_ERROR_LOADING_FAILED: {
        const QString cause = LoadCause();
        if (Addresses::IsWebAddress(m_fileName))
            return cause.isEmpty() ? tr("Cannot open address")
                                   : tr("Cannot open address: %1").arg(cause);
        return cause.isEmpty() ? tr("Cannot open file") : tr("Cannot open file: %1").arg(cause);
    }
    case MPV_ERROR_UNKNOWN_FORMAT:
        return tr("Unrecognized file format");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return tr("Nothing to play: the file has no audio");
    case MPV_ERROR_AO_INIT_FAILED:
        return tr("No audio output: %1").arg(AudioCause());
    default:
        return tr("Cannot play file: %1").arg(QString::fromUtf8(MpvApi::mpv_error_string(failure)));
    }
}

QString MediaPlayer::LoadCause() const {
    // The first specific line names the cause ("Cannot open file '...': No such file or
    // directory", "tcp: ... failed: Connection refused", "http: HTTP error 404 Not Found"); the
    // player's and the stream layer's own lines only say that opening failed.
    for (const LogLine& line : m_loadLog) {
        if (line.prefix == QLatin1String(MpvNames::CoreLogPrefix) ||
            line.prefix == QLatin1String(MpvNames::StreamLogPrefix))
            continue;
        const qsizetype colon = line.text.lastIndexOf(QLatin1String(": "));
        return colon < 0 ? line.text : line.text.mid(colon + 2);
    }
    return {};
}

void MediaPlayer::SetFlag(const char* name, bool value) {
    int flag = value ? 1 : 0;
    MpvApi::mpv_set_property_async(m_engine.get(), Tag(Reply::Ignored, 0), name, MPV_FORMAT_FLAG,
                                   &flag);
}

void MediaPlayer::SetNumber(const char* name, double value) {
    MpvApi::mpv_set_property_async(m_engine.get(), Tag(Reply::Ignored, 0), name, MPV_FORMAT_DOUBLE,
                                   &value);
}

void MediaPlayer::SetText(const char* name, const QByteArray& value, quint64 tag) {
    const char* text = value.constData();
    MpvApi::mpv_set_property_async(m_engine.get(), tag, name, MPV_FORMAT_STRING, &text);
}

void MediaPlayer::Request(quint64 tag, const char* property, int format) {
    MpvApi::mpv_get_property_async(m_engine.get(), tag, property, static_cast<mpv_format>(format));
}

void MediaPlayer::Command(quint64 tag, std::initializer_list<const char*> arguments) {
    std::vector<const char*> command(arguments);
    command.push_back(nullptr);
    MpvApi::mpv_command_async(m_engine.get(), tag, command.data());
}
