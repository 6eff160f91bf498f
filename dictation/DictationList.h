#pragma once

#include "DictationModel.h"
#include "FileTransfer.h"
#include "FolderSource.h"
#include "LengthReader.h"
#include "RecorderSource.h"
#include "SharedFolders.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>

class StateStore;

// The typist's work queue: the dictations of the watched folders (the Dictation Folders
// setting) and of mounted recorders, their lengths as they are read, and what the typist does
// with them: mark done (moving them to the Done folder when one is set), priority, note, import
// from a recorder, and which one comes next. Marks are kept in the state store with the resume
// positions, by recording (real path, size, time). A watched folder may be shared by a pool of
// typists: the loaded dictation is claimed for this typist (and the claim renewed, and given up
// when another is loaded, it is marked done, or the list goes), others' claims show and are
// skipped by NextDictation, and done, urgent and the note are written to the share and taken
// from it (SharedFolders). Errors are returned as sentences for the typist. GUI thread.
class DictationList : public QObject {
    Q_OBJECT

public:
    // store must outlive this object. mediaFolder holds the mounted volumes. Reads the folders
    // at once (a folder scan, no file's contents); lengths follow.
    // lengthTool: see LengthTool.
    explicit DictationList(StateStore& store,
                           const QString& mediaFolder = RecorderSource::DefaultMediaFolder(),
                           const QString& lengthTool = LengthTool::DefaultProgram(),
                           QObject* parent = nullptr);
    // Waits for the move or import under way, so that no file is left half-moved, and applies
    // what the moves did (the marks follow the files) before it goes.
    ~DictationList() override;

    DictationModel& Model() { return model_; }
    // The rows as the window shows them: filtered and sorted.
    DictationFilter& Filter() { return filter_; }
    LengthReader& Lengths() { return lengths_; }

    QStringList WatchedFolders() const { return folders_.Folders(); }
    // Adds an absolute folder to the watched ones and stores the list; an error when the
    // settings cannot be written (nothing changes then).
    QString AddFolder(const QString& folder);
    QString RemoveFolder(const QString& folder);

    // Where Mark Done moves dictations (the Dictation Done Folder setting); empty for none.
    QString DoneFolder() const;
    // Stores an absolute folder, or empty for none (done dictations stay where they are); an
    // error when the folder is relative or the settings file cannot be written (nothing changes
    // then). The next Mark Done uses it.
    QString SetDoneFolder(const QString& folder);

    // Sorts the list (Filter(), and so NextDictation) by a DictationModel::Column and stores the
    // choice for the next start; an error when it cannot be stored (the list is sorted all the
    // same). A column that is none (-1, an unsorted header) changes nothing.
    QString SetSort(int column, Qt::SortOrder order);

    // The player has loaded this name (as opened; a VOX file's name or its WAVE file's); empty
    // for none. Its row is marked and counts as started.
    void SetLoaded(const QString& name);
    // The listed path of the loaded file; empty when it is not listed.
    QString LoadedPath() const { return model_.LoadedPath(); }

    // Marks the dictation done and, when a Done folder is set, moves it there (with the WAVE
    // file converted from it), never over another file. The mark stays when the move fails.
    // Within one file system the move is a rename, done on return. Across file systems the file
    // is copied, checked and removed on a worker: the row shows it as moving
    // (DictationModel::WorkOf) and the dictation cannot be marked again until it has moved, or
    // MoveFailed says why not.
    QString MarkDone(const QString& path);
    void SetUrgent(const QString& path, bool urgent);
    // One line; longer notes are cut (SessionState::MaxNoteLength).
    void SetNote(const QString& path, const QString& note);
    // Copies a recorder's dictation into the first watched folder (a file of the same bytes
    // there counts as imported) on a worker; the recorder keeps it. The row shows it as being
    // imported (DictationModel::WorkOf) until the copy is listed, or ImportFailed says why not.
    // Returns at once; an error when the import cannot start.
    QString Import(const QString& path);

    // The first dictation not done in the list's sort order (SetSort; the window shows the same),
    // other than the loaded one; not on a recorder, and readable. Nothing when there is none.
    std::optional<QString> NextDictation();
    // Takes over another typist's stale claim on the listed dictation, once the typist agrees
    // (StaleClaim); false (and ClaimProblem) when it cannot be had.
    bool TakeOver(const QString& path);
    SharedFolders& Shared() { return shared_; }
    // The name this typist's claims carry (the Typist Name setting; empty: user@host), stored
    // and carried from the next renewal; an error when the settings file cannot be written
    // (nothing changes then).
    QString SetTypist(const QString& name);

Q_SIGNALS:
    // A watched folder or a recorder's folder cannot be read (text for the typist), or can
    // again (text empty).
    void FolderProblem(const QString& folder, const QString& text);
    // A move to the Done folder on a worker did not (wholly) happen: text for the typist.
    void MoveFailed(const QString& text, const QString& path);
    // An import on a worker did not happen: text for the typist.
    void ImportFailed(const QString& text, const QString& path);
    // A file of the list has moved to the Done folder: a dictation (the loaded one or any), or
    // the WAVE file converted from a VOX dictation. Paths as listed and as moved to; sent once
    // the mark (and a kept position) follows the file there.
    void Moved(const QString& oldPath, const QString& newPath);
    // The loaded dictation is claimed by another typist whose claim has not been renewed for a
    // while (a crashed machine): TakeOver takes it once the typist agrees.
    void StaleClaim(const QString& path, const QString& typist);
    // Something about the pool the typist must know (a dictation another typist has, a claim
    // lost): text for the typist.
    void ClaimProblem(const QString& text);
    // In passing: the share cannot take claims or marks (read-only, gone); the list and the
    // player work on.
    void ShareHint(const QString& text);

private:
    // How a dictation's move went, with its VOX file's WAVE file.
    struct Move {
        FileTransfer::Result dictation;
        // The WAVE file's, for a VOX file with one beside it; its path stays empty otherwise.
        FileTransfer::Result wave;
        // For the typist; empty when both moved.
        QString error;
    };
    // After the dictation's own move (moved), moves the WAVE file of a VOX file too. Blocks on
    // the disks; any thread.
    static Move MoveWave(const DictationEntry& entry, const QString& doneFolder,
                         const FileTransfer::Result& moved);
    // The mark and the kept position follow a moved dictation to its new path, and Moved is sent
    // for it (and for its WAVE file). Returns the move's error.
    QString Follow(const DictationEntry& entry, const DictationMark& mark, const Move& move);
    void Listed(const QList<DictationEntry>& entries);
    // Kept in the state, and on the share for a watched folder's dictation.
    void KeepMark(const DictationEntry& entry, const DictationMark& mark);
    // The pool's claims and marks as last read: marks into the state, claims into the model.
    void ApplyShared();
    // Whether a dictation just claimed is still to be done, as the share has it now: the list
    // may lag behind another typist who gave it up on marking it done (and moved it away).
    static bool StillWaiting(const DictationEntry& entry);
    // Claims the loaded dictation once (when listed).
    void ClaimLoaded();
    void RenewClaims();
    // The listed dictation's kept mark, changed by change; nothing for a path not listed.
    void ChangeMark(const QString& path, const std::function<void(DictationMark&)>& change);
    // Runs work on the worker, then done with its outcome on the GUI thread: soon, or when this
    // object goes at the latest.
    template <typename Outcome>
    void OnWorker(std::function<Outcome()> work, std::function<void(const Outcome&)> done);
    // GUI thread: what the worker has finished.
    void ApplyFinished();

    StateStore& store_;
    DictationModel model_;
    DictationFilter filter_;
    FolderSource folders_;
    RecorderSource recorders_;
    LengthReader lengths_;
    SharedFolders shared_;
    QTimer renewTimer_;
    // The listed dictation whose claim has been asked for since it was loaded.
    QString claimAsked_;
    // Moves across file systems and imports, one at a time.
    QThreadPool moves_;
    QMutex finishedMutex_;
    // Guarded by finishedMutex_: the outcomes of the worker's tasks, to apply on the GUI thread.
    QList<std::function<void()>> finished_;
};
