#pragma once

#include "FileKey.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class MediaPlayerControl;
class QTimer;
class StateFile;
struct TranscriptionOptions;

// Follows each name the typist opens through its load in the player. Once it has loaded, the
// name goes first in the recent names and, when resuming is on, playback is put back a backstep
// before where it stood when the same file was last open. While resuming is on, the position
// of the loaded file is kept on every pause, after every jump, every 30 s while playing, when
// another name is opened and when this object ends. Web addresses are remembered as recent
// names only (they have no size and time to tell one recording from another). Failures to write
// the state file are not reported: the typist loses nothing but the convenience. GUI thread.
class SessionTracker : public QObject {
    Q_OBJECT

public:
    static constexpr int KeepIntervalMs = 30000;

    // player, file and options must outlive this object; options is read when it is needed.
    SessionTracker(MediaPlayerControl& player, StateFile& file,
                   std::function<TranscriptionOptions()> options, QObject* parent = nullptr);
    // Keeps the position of the loaded file.
    ~SessionTracker() override;

    // A name is being opened (before a VOX file is converted): the name the typist chose.
    void NameOpened(const QString& name);
    // The name being opened could not be opened: it leaves the recent names.
    void OpenFailed();

    // Newest first, as the state file has them now.
    QStringList RecentNames() const;
    void ForgetRecent(const QString& name);

    // Keeps the loaded file's position now, when resuming is on and it has moved.
    void KeepPosition();

private:
    struct Opened {
        // As the recent names keep it: the canonical path of a local file, a web address as given.
        QString name;
        std::optional<FileKey> key;
    };

    void Loaded(double duration);
    void PlayStateChanged(qint32 state);

    MediaPlayerControl& player_;
    StateFile& file_;
    std::function<TranscriptionOptions()> options_;
    QTimer* tmrKeepPosition_;
    // Opened, not yet loaded; and loaded.
    std::optional<Opened> opening_;
    std::optional<Opened> loaded_;
    std::optional<double> lastKept_;
};
