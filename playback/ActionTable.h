#pragma once

#include "ActionRows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class MediaPlayerControl;

// The one table through which every source of commands (the transport keys, the typist's own
// keys, the menus, the pedal, the desktop's media controls and keys, --command) runs the
// program's actions: the rows of ActionRows with the handlers their capabilities registered.
// A source names an action by a stable id; no source calls a capability's routines itself.
// Lives on the GUI thread.
class ActionTable {
public:
    // Stable action ids, as remote commands and stored key choices spell them.
    static inline const QString PlayPause = QStringLiteral("play-pause");
    static inline const QString Play = QStringLiteral("play");
    static inline const QString Pause = QStringLiteral("pause");
    static inline const QString Rewind = QStringLiteral("rewind");
    static inline const QString FastForward = QStringLiteral("fast-forward");
    static inline const QString Beginning = QStringLiteral("beginning");
    static inline const QString End = QStringLiteral("end");
    static inline const QString Faster = QStringLiteral("faster");
    static inline const QString Slower = QStringLiteral("slower");
    static inline const QString CopyTimestamp = QStringLiteral("copy-timestamp");
    static inline const QString GotoTimestamp = QStringLiteral("goto-timestamp");
    // The Sound capability's actions and Go to Time.
    static inline const QString SpeechBand = QStringLiteral("speech-band");
    static inline const QString NoiseReduction = QStringLiteral("noise-reduction");
    static inline const QString LevelVoices = QStringLiteral("level-voices");
    static inline const QString VolumeBoost = QStringLiteral("volume-boost");
    static inline const QString ChannelBoth = QStringLiteral("channel-both");
    static inline const QString ChannelLeft = QStringLiteral("channel-left");
    static inline const QString ChannelRight = QStringLiteral("channel-right");
    static inline const QString ChannelMono = QStringLiteral("channel-mono");
    static inline const QString SkipPauses = QStringLiteral("skip-pauses");
    static inline const QString LoopLast = QStringLiteral("loop-last");
    static inline const QString MarkA = QStringLiteral("mark-a");
    static inline const QString MarkB = QStringLiteral("mark-b");
    static inline const QString LoopOff = QStringLiteral("loop-off");
    static inline const QString NextPhrase = QStringLiteral("next-phrase");
    static inline const QString PreviousPhrase = QStringLiteral("previous-phrase");
    static inline const QString GoToTime = QStringLiteral("goto-time");
    // Flags of the loaded file, and the dictation list's actions.
    static inline const QString Flag = QStringLiteral("flag");
    static inline const QString NextFlag = QStringLiteral("next-flag");
    static inline const QString PreviousFlag = QStringLiteral("previous-flag");
    static inline const QString ShowList = QStringLiteral("show-list");
    static inline const QString MarkDone = QStringLiteral("mark-done");
    static inline const QString MarkDoneNext = QStringLiteral("mark-done-next");
    static inline const QString NextDictation = QStringLiteral("next-dictation");
    static inline const QString FlagNote = QStringLiteral("flag-note");

    // Runs the action; returns what it did: false when it could not be carried out.
    using Handler = std::function<bool()>;
    // Whether a checkable action's switch is on now.
    using State = std::function<bool()>;

    // The table runs no action until a capability registers its handler.
    explicit ActionTable(MediaPlayerControl& player);

    // The owner of the row id hands its handler in when the program is wired, and the state of
    // a checkable row; a later handler for the same id takes the place of the first.
    void Handle(const QString& id, Handler run, State state = {});
    // The handler of an action that is carried out whenever it runs, even when that leaves
    // nothing to do (Play with no file loaded): true after run.
    static Handler Always(std::function<void()> run);

    // Every id of the rows, in their order.
    static QStringList Ids();
    // The action as the typist reads it in lists of actions (the pedal's, the keys'), translated;
    // empty for an id that is not in the table.
    static QString Caption(const QString& id);
    // Whether a source that is held down (a pedal) runs the action again and again while held.
    static bool RepeatsWhileHeld(const QString& id);

    // Runs the action's handler and returns its result; false (and nothing done) for an id that
    // no row has or whose handler was never registered.
    bool Run(const QString& id) const;
    // The state of a checkable row's switch; false when its owner gave none.
    bool IsOn(const QString& id) const;

    // Moves the position back by seconds, not before 0; for the pedal's backstep on release.
    void StepBack(double seconds);

    // Moves the position to seconds, kept within 0 and the duration (a stream of unknown length
    // has no end to keep within); for the positions that sources name themselves.
    void GoTo(double seconds);

private:
    struct Registered {
        Handler run;
        State state;
    };

    MediaPlayerControl& player_;
    QHash<QString, Registered> handlers_;
};
