#pragma once

#include <QString>
#include <QWidget>

// The media player as the program sees it: the operations of the player contract and its six
// notifications, nothing else. The real player (MediaPlayer, over libmpv) and the tests' fake
// implement it. Everything runs on the GUI thread; no call blocks on decoding or the network.
class MediaPlayerControl : public QWidget {
    Q_OBJECT

public:
    // Play states as the contract numbers them.
    enum PlayStateValue : int { Stopped = 0, Paused = 1, Playing = 2 };
    // Argument of ShowDialog that opens the player's options dialog.
    static constexpr int OptionsDialog = 2;

    using QWidget::QWidget;

    // The loaded file name or web address; empty when none. Writing loads the name (an empty name
    // unloads) and never starts playback; a name that cannot be opened or played ends in Error().
    virtual QString FileName() const = 0;
    virtual void SetFileName(const QString& name) = 0;

    // Seconds from the start. Writing seeks; positions outside 0..Duration() are clamped or
    // ignored by the player. Written while a file is opening, it seeks once the file is open;
    // with nothing loaded it is ignored.
    virtual double CurrentPosition() const = 0;
    virtual void SetCurrentPosition(double seconds) = 0;

    // Length of the loaded media in seconds; 0 when nothing (or nothing playable) is loaded.
    virtual double Duration() const = 0;

    // Speed factor, 1.0 = normal; the pitch is kept.
    virtual void SetRate(double rate) = 0;

    // Loudness in percent of the recording's own, 0 to 100, as the options dialog sets it.
    // Writing applies it at once for this run; the options dialog stores it.
    virtual int Volume() const = 0;
    virtual void SetVolume(int percent) = 0;

    // The chain of audio filters, in libmpv's "af" list syntax (empty for none). Takes effect at
    // once, also while playing, without moving the position; filters that stand unchanged in the
    // new chain keep running. A chain the player refuses leaves the one before in place.
    virtual void SetAudioFilters(const QString& filters) = 0;

    virtual int PlayState() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;

    // With OptionsDialog shows the player's options dialog; other values do nothing.
    virtual void ShowDialog(int which) = 0;

    // Whether the loaded media has a picture to show: a video track that is not a still picture
    // (an album's cover). VideoChanged tells when that changes.
    virtual bool HasVideo() const = 0;
    // A view of the picture, made as a child of parent and owned by it; the picture is decoded
    // while the view exists. Nothing when the player cannot show one now (its engine is not
    // running).
    virtual QWidget* CreateVideoView(QWidget* parent) = 0;
    // Why the loaded media's picture cannot be shown although it has one (no decoder can read it,
    // or it cannot be drawn here), in the player's words; empty while it can, and when there is
    // none. Set once a view has tried; loading a name clears it. VideoProblemChanged tells both.
    virtual QString VideoProblem() const = 0;

Q_SIGNALS:
    // The named file or address cannot be opened or played.
    void Error();
    // One 32-bit value each: the play state after a change; the reason playback reached its end.
    void PlayStateChanged(qint32 newState);
    void EndOfStream(qint32 result);
    // Two 32-bit values: the open state before and after; sent when a load starts and completes.
    void OpenStateChanged(qint32 oldState, qint32 newState);
    // 16 bytes each: the duration, and the position after a seek, before and after.
    void DurationChanged(double oldDuration, double newDuration);
    void PositionChanged(double oldPosition, double newPosition);
    // HasVideo() has changed.
    void VideoChanged(bool hasVideo);
    // VideoProblem() has changed.
    void VideoProblemChanged(const QString& problem);
};
