#pragma once

#include "SessionState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class ActionTable;
class DictationList;
class MediaPlayerControl;
class StateStore;
class frmDictationList;
class frmFlagNote;

// The dictation list as the program wires it: the list (made when first needed, its marks kept
// in the session's store), its window, the flags of the loaded file, and the actions show-list,
// mark-done, mark-done-next, next-dictation, flag, flag-note, next-flag and previous-flag
// registered as the action table's handlers. At Mark Done a dictation's flags are written beside
// it, where it ends up, as a WebVTT file (FlagsFile). What the typist must be told, and what is to
// be opened, goes out as signals. GUI thread.
class DictationSupport : public QObject {
    Q_OBJECT

public:
    // store, player and actions must outlive this.
    DictationSupport(StateStore& store, MediaPlayerControl& player, ActionTable& actions);
    ~DictationSupport() override;

    // Starts reading the dictation folders; after the window is shown.
    void Start();
    // The name the player has loaded now; empty when an opening failed.
    void SetLoaded(const QString& name);
    // Ends the window and the list; moves that have finished keep their marks.
    void Finish();

    // A flag at the player's position in the loaded file, with a note of one line (may be
    // empty), kept with the file's marks. The flag's position, or why there is none (nothing
    // loaded, a web address), for the typist.
    struct Flagged {
        std::optional<double> position;
        QString problem;
    };
    Flagged Flag(const QString& note);
    // The typist agrees to take over another typist's stale claim (StaleClaim).
    void TakeOver(const QString& path);

Q_SIGNALS:
    // A dictation chosen in the list window, or the next one waiting, is to be opened.
    void OpenRequested(const QString& path);
    // In passing (an action that did nothing, and why), and for the typist to read (a failure).
    void Hint(const QString& text);
    void Notice(const QString& text);
    // Mark Done moved a file: whatever shows or keeps its name follows it.
    void Moved(const QString& from, const QString& to);
    // The loaded file's flags, positions in seconds: the waveform shows them.
    void FlagsChanged(const QList<double>& positions);
    // The loaded dictation is another typist's, whose program has not renewed the claim for a
    // while: the typist is asked whether to take it over (TakeOver).
    void StaleClaim(const QString& path, const QString& typist);

private:
    DictationList& Dictations();
    void ShowList();
    // The dictation chosen in the list window while that is in front, else the loaded one.
    bool MarkChosenDone();
    // The loaded dictation marked done, then the next one waiting opened.
    bool MarkDoneAndNext();
    // Marks a listed dictation done, or tells the typist why not; true when it was.
    bool MarkDone(const QString& path);
    bool OpenNext();
    Flagged FlagAt(const QString& file, double position, const QString& note);
    // Why file cannot be flagged, for the typist; empty when it can.
    static QString FlagProblem(const QString& file);
    // Asks for a note for a flag at the position; false (and a hint) when nothing can be flagged.
    bool AskForFlagNote();
    // The loaded file's flags as kept; empty for none or a file without a key.
    QList<DictationFlag> LoadedFlags() const;
    void ShowFlags();
    // Moves to the next flag after the position, or the one before it; false when there is none.
    bool GoToFlag(bool next);
    // A dictation marked done: its flags beside it, now or once it has moved to the Done folder.
    void WriteFlagsFile(const QString& dictation, const QList<DictationFlag>& flags);

    StateStore& store_;
    MediaPlayerControl& player_;
    QString loaded_;
    // Dictations marked done that are being moved, with their flags.
    QHash<QString, QList<DictationFlag>> flagsToWrite_;
    std::unique_ptr<DictationList> list_;
    std::unique_ptr<frmDictationList> window_;
    // A window of its own (no parent), closed with this.
    QPointer<frmFlagNote> noteWindow_;
};
