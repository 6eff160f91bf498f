#pragma once

#include "FileKey.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class MediaPlayerControl;
class QTimer;
class StateStore;
struct TranscriptionOptions;

// Follows each name the typist opens through its load in the player. Once it has loaded, the
// name goes first in the recent names and, when resuming is on, playback is put back a backstep
// before where it stood when the same file was last open. While resuming is on, where playback
// of the loaded file stands is kept in the store after every jump (in memory), and written
// SettleMs after the last of a run of jumps, on every pause, every 30 s while playing, when
// another name is opened and when the program ends (Settle), so that even a program killed
// outright loses at most the last SettleMs or 30 s of playing. Where playback stands is not where it starts next: after a resume or a backstep on pause
// the player waits a backstep earlier, and until it moves the position before that step is kept,
// so that opening files in turn never moves a kept position. Web addresses are remembered as
// recent names only (they have no size and time to tell one recording from another). The store
// reports its own failures. GUI thread.
class SessionTracker : public QObject {
    Q_OBJECT

public:
    static constexpr int KeepIntervalMs = 30000;
    // Jumps in quicker succession (a held key, a pedal repeating) are written together.
    static constexpr int SettleMs = 1500;

    // player, store and options must outlive this object; options is read when it is needed.
    SessionTracker(MediaPlayerControl& player, StateStore& store,
                   std::function<TranscriptionOptions()> options, QObject* parent = nullptr);
    // Keeps the position of the loaded file.
    ~SessionTracker() override;

    // A name is being opened (before a VOX file is converted): the name the typist chose.
    void NameOpened(const QString& name);
    // The name being opened could not be opened: it leaves the recent names.
    void OpenFailed();

    // Newest first, from memory.
    QStringList RecentNames() const;
    void ForgetRecent(const QString& name);

    // Pausing moved playback back from where it stood (BackstepOnPause::SteppedBack).
    void SteppedBack(double from, double to);

    // Keeps where playback stands and starts writing the state; returns at once.
    void Settle();
    // A file has moved (the dictation list's Done folder): its recent name follows, and so does
    // the loaded file's, whose position is kept under the new place from then on.
    void FileMoved(const QString& from, const QString& to);

Q_SIGNALS:
    // The loaded file was put back where it was left: playback goes on from position.
    void Resumed(double position);

private:
    struct Opened {
        // As the recent names keep it: the canonical path of a local file, a web address as given.
        QString name;
        std::optional<FileKey> key;
    };
    // While the player waits at start, playback stands at position.
    struct Waiting {
        double start;
        double position;
    };

    void Loaded(double duration);
    void Resume(double duration);
    void StoreReady();
    void PositionChanged(double position);
    void PlayStateChanged(qint32 state);
    // Keeps where playback stands in memory, when resuming is on and it has moved.
    void KeepPosition();

    MediaPlayerControl& player_;
    StateStore& store_;
    std::function<TranscriptionOptions()> options_;
    QTimer* tmrKeepPosition_;
    // Started by each jump: the jumps have settled when it fires.
    QTimer* tmrSettle_;
    // Opened, not yet loaded; and loaded.
    std::optional<Opened> opening_;
    std::optional<Opened> loaded_;
    std::optional<double> lastKept_;
    std::optional<Waiting> waiting_;
    // The duration of a file loaded before the store was ready, to resume it once it is, unless
    // the typist has moved meanwhile.
    std::optional<double> resumeWhenReady_;
};
