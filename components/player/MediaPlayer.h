#pragma once

#include "MediaPlayerControl.h"
#include "PlayerOptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>

class MpvVideoView;
class PlayerOptionsDialog;
class QLabel;
class QSlider;
class QToolButton;
struct mpv_event;
struct mpv_handle;

// The real player: MediaPlayerControl over one libmpv handle, with its own display (position bar
// that seeks, play/pause and stop buttons, elapsed and total time, a one-line status line that
// names the cause of the last failure) and its options dialog (volume and audio output, stored
// with the program's settings under PlayerOptions' keys).
//
// Everything runs on the GUI thread. No call blocks on decoding, the network or the engine's
// core: commands go to libmpv asynchronously, the getters answer from values cached from the
// engine's reports, and the engine's events are drained on the GUI thread. Every signal is sent
// after the cached values it concerns have been updated.
//
// Where no sound device can be opened a file still loads (the engine plays into nothing); the
// status line then names the problem, playing halts and Play() refuses until the output works
// or another output is chosen in the options dialog.
//
// Signals, as the engine's events map onto them:
// - OpenStateChanged(old, new) with OpenStateValue: when a load starts (SetFileName), when it
//   completes (Opening -> Open) and when a file is unloaded or fails (-> Closed).
// - DurationChanged(old, new): after every load once the engine has reported the length, and
//   whenever the cached length changes (to 0 on unloading).
// - PositionChanged(old, new): once a file has loaded and its duration is known (new = 0), and
//   after every seek (a position
//   write, the position bar, the stop button, play at the end) once the engine has completed it,
//   with the target (seeks are exact); a seek the stream refuses reports where playback stayed,
//   and the status line says so. The position moving during playback sends nothing.
// - PlayStateChanged(new): on every change of PlayState(), including on load and at the end.
// - EndOfStream(EndResult): playback has reached the end, or a seek while not playing has
//   landed within a quarter second of it; the position then reads as the duration and the state
//   as Stopped. A stream that ended before its length (a connection cut
//   midway) sends EndedEarly and keeps its true, shorter position.
// - Error(): the name cannot be opened or played: missing file, folder, unrecognized format,
//   playlist, unreachable or failing address. The player is then idle (Closed, Stopped, duration
//   0) and usable; the status line names the cause; FileName() keeps the name.
class MediaPlayer : public MediaPlayerControl {
    Q_OBJECT

public:
    enum OpenStateValue : qint32 { Closed = 0, Opening = 1, Open = 2 };
    enum EndResult : qint32 { ReachedEnd = 0, EndedEarly = 1 };

    // Creates the display at once and the engine once libmpv has loaded in the background (names,
    // rates and Play() given before then take effect at that point): no user configuration,
    // scripts, web-video hook, input bindings or terminal; no picture until CreateVideoView; idle,
    // paused on load; the volume, the audio output and hardware decoding (auto-safe or none) from
    // the settings store. Call on the GUI thread once QApplication exists: creating the engine
    // sets the C library's numeric locale to "C", without which libmpv refuses to start.
    // engineOptions are further libmpv options (name, value) set after those defaults and the
    // stored settings, so they win over both; tests use them for "ao"="null" with
    // "ao-null-untimed"="yes", or "ao"="pcm" with "ao-pcm-file". When the engine cannot be created
    // or an option is refused, the status line says so, every operation does nothing and
    // SetFileName ends in Error().
    explicit MediaPlayer(QWidget* parent = nullptr,
                         const QList<QPair<QByteArray, QByteArray>>& engineOptions = {});
    // Releases the video view and stops the engine's events first, then ends the engine (briefly
    // waits for its threads).
    ~MediaPlayer() override;

    // The name last written, also after it failed; empty when none was written or after unloading.
    QString FileName() const override;
    // Starts loading a local file name (relative names count from the working folder), a file:
    // address or an http(s), ftp, rtsp or mms address, paused; returns at once. Opening then
    // completes with OpenStateChanged(Opening, Open) or fails with Error(). An empty name unloads.
    // Folders and other kinds of address are refused at once (Error() follows from the event
    // loop, never from within this call).
    void SetFileName(const QString& name) override;

    // Seconds from the start, as last reported; the target of a seek from its write on.
    double CurrentPosition() const override;
    // Seeks precisely to the position, clamped to 0..Duration(); ignored unless a file is open or
    // for a value that is not a number. PositionChanged follows when the seek has completed.
    void SetCurrentPosition(double seconds) override;

    double Duration() const override;

    // Sets the engine's speed, pitch kept; clamped to 0.01..100, ignored when not positive or not
    // a number. The engine keeps it across loads.
    void SetRate(double rate) override;

    // The options' volume; writing it applies it at once (also to an engine still starting) and
    // shows it in the options dialog, without storing it.
    int Volume() const override;
    void SetVolume(int percent) override;

    // Kept and applied (also to an engine still starting) through the engine's "af" property,
    // which rebuilds only the filters that changed and leaves the audio output and the position
    // alone. A chain the engine refuses leaves the chain before it in place; the status line says
    // so.
    void SetAudioFilters(const QString& filters) override;

    // Stopped when nothing is open, after loading, after the stop button and at the end; Paused
    // after Pause(); Playing while playing.
    int PlayState() const override;
    // Starts or resumes playing; at the end (also with a seek onto it under way), starts again
    // from the beginning. While a file is still opening it starts once the file has loaded. Does
    // not play (and says why in the status line) when nothing is loaded or no audio output works.
    void Play() override;
    void Pause() override;

    // With OptionsDialog opens the options dialog (not modal; returns at once). On OK the values
    // are stored and applied at once.
    void ShowDialog(int which) override;

    // The speed the engine last reported (1.0 before its first report).
    double Rate() const;
    // The full text of the status line; the line itself may show it shortened.
    QString StatusText() const;

    bool HasVideo() const override;
    QWidget* CreateVideoView(QWidget* parent) override;
    QString VideoProblem() const override;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct EngineDeleter {
        void operator()(mpv_handle* engine) const;
    };
    struct LogLine {
        QString prefix;
        QString text;
    };

    // The engine and the state machine of loads, seeks, the end and failures (MediaPlayer.cpp).
    void LoadEngine();
    void CreateEngine(const QList<QPair<QByteArray, QByteArray>>& engineOptions);
    void EngineFailed(const QString& cause);
    // The one way the engine ends (the player's end, a failed start, the engine's own shutdown):
    // the video view released, the engine's events stopped, then the engine ended.
    void EndEngine();

    // Runs on libmpv's threads: only posts DrainEvents to the GUI thread.
    static void WakeUp(void* player);
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void HandlePropertyChange(const mpv_event& event);
    void HandleGetReply(const mpv_event& event);
    void HandleCommandReply(const mpv_event& event);
    void HandleEndFile(const mpv_event& event);
    void HandleFileLoaded();
    void HandleLogMessage(const mpv_event& event);
    void HandleShutdown();

    void ResolveFailure();
    void FinishEnd(double position);
    void SeekRefused();
    void FinishSeek(double position);

    void ResetTo(OpenStateValue state);
    void SeekTo(double seconds);
    void Stop();

    bool IsOpen() const;
    // Within the end tolerance of a known duration.
    bool IsAtEnd(double position) const;
    bool IsCurrentEntry() const;
    double Clamped(double seconds) const;
    void EmitPlayStateIfChanged(int before);
    QString FailureText(int failure) const;
    QString LoadCause() const;

    void SetFlag(const char* name, bool value);
    void SetNumber(const char* name, double value);
    void SetText(const char* name, const QByteArray& value, quint64 tag = 0);
    void Request(quint64 tag, const char* property, int format);
    void Command(quint64 tag, std::initializer_list<const char*> arguments);

    // The audio output and the options dialog (MediaPlayerAudio.cpp).
    void ShowAudioOutputs(const mpv_event& event);
    void ApplyOptions(const PlayerOptions& options);
    void SetCurrentAo(const QString& name);
    void ResolveAudio();
    QString AudioCause() const;

    // The picture (MediaPlayerVideo.cpp).
    void SetVideoProblem(const QString& problem);

    // The player's own display (MediaPlayerDisplay.cpp).
    void BuildDisplay();
    void UpdateDisplay();
    void SeekFromBar();
    void SetStatus(const QString& text);
    void UpdateStatusLine();

    std::unique_ptr<mpv_handle, EngineDeleter> m_engine;
    // libmpv is still loading: a name written meanwhile waits in m_fileName (Opening), a rate in
    // m_startRate.
    bool m_engineStarting = true;
    QList<QPair<QByteArray, QByteArray>> m_engineOptions;
    std::optional<double> m_startRate;
    QString m_audioFilters;
    std::atomic<bool> m_drainPosted{false};

    QString m_fileName;
    // Counts SetFileName calls; replies that belong to an older load are dropped.
    quint64 m_generation = 0;
    // The engine's playlist entry of the current load (-1 until loadfile has answered, and when
    // nothing is loaded), and the entry the engine is playing (-1 when none). Events of any other
    // entry belong to an abandoned load and are dropped.
    qint64 m_entryId = -1;
    qint64 m_engineEntry = -1;
    OpenStateValue m_openState = Closed;
    double m_position = 0;
    double m_duration = 0;
    double m_rate = 1;
    // Paused as asked for (m_paused) and as the engine last reported (m_enginePaused).
    bool m_paused = true;
    bool m_enginePaused = true;
    bool m_stopped = true;
    // Asked for while the file is still opening; done once it is open.
    bool m_playOnLoad = false;
    std::optional<double> m_seekOnLoad;
    // The engine reported the end; its final position has been asked for (m_endPending) or
    // has arrived (m_atEnd).
    bool m_endPending = false;
    bool m_atEnd = false;
    // A seek has been sent and has not completed; the engine's position reports wait meanwhile.
    // The serial counts seeks, so that a reply about the position before a later seek is dropped.
    bool m_seeking = false;
    // The engine has begun the seek; its next restart completes it.
    bool m_seekStarted = false;
    quint64 m_seekSerial = 0;
    double m_positionBeforeSeek = 0;
    // An engine failure of the current load, resolved into Error() once the drain that brought it
    // has also brought the log lines that name its cause.
    int m_failure = 0;
    QList<LogLine> m_loadLog;

    PlayerOptions m_options;
    QPointer<PlayerOptionsDialog> m_optionsDialog;
    // The audio output's log lines since the load or the last change of output; the first names
    // why no device opened.
    QList<LogLine> m_audioLog;
    QString m_currentAo;
    // The null output was asked for, so that the engine playing without sound is no problem.
    bool m_noSoundChosen = false;
    bool m_audioCheckPending = false;
    // Why no sound can be heard, as the status line says it; empty while an output works.
    QString m_audioProblem;

    // The full text of the status line.
    QString m_status;

    bool m_hasVideo = false;
    QString m_videoProblem;
    // Released before the engine ends.
    QPointer<MpvVideoView> m_videoView;

    QSlider* sldPosition = nullptr;
    QLabel* lblElapsed = nullptr;
    QLabel* lblTotal = nullptr;
    QToolButton* btnPlayPause = nullptr;
    QToolButton* btnStop = nullptr;
    QLabel* lblStatus = nullptr;
};
