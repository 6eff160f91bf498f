#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class MediaPlayerControl;

// The one table through which every source of commands (the transport keys, the typist's own
// keys, the menus, the pedal, the desktop's media controls and keys, --command) runs the
// program's actions.
// A source names an action by a stable id; no source calls the transport routines itself. Lives
// on the GUI thread.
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
    // The Sound capability's actions and Go to Time, run through Context::capability.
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
    // The dictation list's actions, run through Context::capability too.
    static inline const QString ShowList = QStringLiteral("show-list");
    static inline const QString MarkDone = QStringLiteral("mark-done");
    static inline const QString MarkDoneNext = QStringLiteral("mark-done-next");
    static inline const QString NextDictation = QStringLiteral("next-dictation");

    // What the actions work on. The amounts are read when an action runs, so a change made in
    // the Typist Profile dialog applies to the next one. stepPlayRate takes the direction texts
    // of the rate list ("Increment", "Decrement").
    struct Context {
        MediaPlayerControl& player;
        std::function<qint32()> rewindSeconds;
        std::function<qint32()> fastForwardSeconds;
        std::function<void(const QString& direction)> stepPlayRate;
        // The typist's mark for a position, and the position the first mark in a text names
        // (nothing when there is none); read when the action runs, like the amounts.
        std::function<QString(double position)> timestampOf;
        std::function<std::optional<double>(const QString& text)> positionOf;
        // Tells the typist briefly, without holding up the work, why an action did nothing.
        std::function<void(const QString& text)> notice;
        // Runs an action that belongs to a capability of its own (the Sound actions, Go to Time,
        // the dictation list's) by its id; false when no handler there has the id.
        std::function<bool(const QString& id)> capability;
    };

    explicit ActionTable(Context context);

    // Every id Run knows, in a fixed order.
    static QStringList Ids();
    // The action as the typist reads it in lists of actions (the pedal's, the keys'), translated;
    // empty for an id that is not in the table.
    static QString Caption(const QString& id);
    // Whether a source that is held down (a pedal) runs the action again and again while held:
    // true for the jumps, Rewind and FastForward.
    static bool RepeatsWhileHeld(const QString& id);

    // Runs the action; false (and nothing done) for an id that is not in the table or that its
    // capability has no handler for. Play and
    // Pause, like PlayPause, do nothing while no file is loaded; so do the timestamp actions.
    // End does nothing while the duration is not known, and sends a notice saying why.
    // CopyTimestamp puts the position's mark on the clipboard as text; GotoTimestamp seeks to the
    // mark the clipboard's text holds (within 0 and the duration), or sends a notice.
    bool Run(const QString& id);

    // Moves the position back by seconds, not before 0; for the pedal's backstep on release.
    void StepBack(double seconds);

    // Moves the position to seconds, kept within 0 and the duration (a stream of unknown length
    // has no end to keep within); for the positions that sources name themselves.
    void GoTo(double seconds);

private:
    void GoToClipboardTimestamp();

    Context context_;
};
