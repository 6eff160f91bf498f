/*
 * Keeps the list of dictations from the watched folders and recorders, and carries out what the
 * typist does with them: marking, claiming, moving and importing. Folder listings pass through
 * Listed into the model, which also takes lengths, the stored state and other typists' claims. A
 * mark is kept in the local store first and then on the share. Copies and longer moves run on one
 * worker thread, whose results ApplyFinished applies on this object's thread. Claims are taken
 * when a dictation is loaded or offered, renewed by a timer, and released once another is loaded
 * or the dictation is done.
 */
#include "DictationList.h"

#include "DictationSettings.h"
#include "PoolMarks.h"
#include "ReadableFile.h"
#include "StateStore.h"
#include "VVTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QtConcurrent>

DictationList::DictationList(StateStore& store, const QString& mediaFolder,
                             const QString& lengthTool, QObject* parent)
    : QObject(parent), store_(store), model_(store.State()),
      recorders_(mediaFolder, DictationSettings::RecorderFolderNames()), lengths_(lengthTool),
      shared_(DictationSettings::Typist()) {
    filter_.setSourceModel(&model_);
    // Folders and recorders report through the same signals, so both kinds of files end in one
    // model.
    for (FolderSource* source : {&folders_, &recorders_.Files()}) {
        connect(source, &FolderSource::Listed, this, &DictationList::Listed);
        connect(source, &FolderSource::Unlisted, &model_, &DictationModel::Remove);
        connect(source, &FolderSource::FolderProblem, this, &DictationList::FolderProblem);
    }
    connect(&lengths_, &LengthReader::Known, &model_, &DictationModel::SetLength);
    connect(&store_, &StateStore::Ready, &model_, &DictationModel::StateChanged);
    connect(&store_, &StateStore::Written, &model_, &DictationModel::StateChanged);
    // One thread, so moves and imports run one after another in the order they were asked for.
    moves_.setMaxThreadCount(1);
    const DictationSettings::Sort sort = DictationSettings::ListSort();
    filter_.sort(sort.column, sort.order);
    connect(&shared_, &SharedFolders::Changed, this, &DictationList::ApplyShared);
    renewTimer_.setInterval(ClaimStore::RenewSeconds * 1000);
    connect(&renewTimer_, &QTimer::timeout, this, &DictationList::RenewClaims);
    // The scans start only after the signals are connected and the sort order is set, so the first
    // listings find everything in place.
    recorders_.Rescan();
    folders_.SetFolders(DictationSettings::Folders());
    shared_.SetFolders(folders_.Folders());
}

// Keeps a VOX file and its converted WAVE file from both being listed, whichever of them is found
// first. Entries are added or updated here; files that vanish come through Unlisted.
void DictationList::Listed(const QList<DictationEntry>& entries) {
    QList<DictationEntry> dictations;
    for (const DictationEntry& entry : entries) {
        // The WAVE file may have been listed before its VOX file appeared, so leaving it out of
        // the new entries is not enough.
        if (entry.convertedWave) {
            model_.Remove(entry.path);
            continue;
        }
        // The same pair seen from the VOX file's side, for a listing that does not bring the WAVE
        // file along.
        if (VVTools::HasVoxEnding(entry.path))
            model_.Remove(VVTools::WaveNameFor(entry.path));
        dictations.append(entry);
    }
    model_.Put(dictations);
    for (const DictationEntry& entry : dictations)
        if (entry.key) {
            // A length already known is shown at once; otherwise it arrives later through the
            // Known signal.
            if (lengths_.IsKnown(*entry.key))
                model_.SetLength(*entry.key, lengths_.Cached(*entry.key));
            else
                lengths_.Request(*entry.key);
        }
    // New entries may have marks or claims on the share, and the loaded dictation may only now
    // have its entry, without which ClaimLoaded does nothing.
    ApplyShared();
    ClaimLoaded();
}

// Brings what other typists have put on the share into this list. The claimants are collected anew
// each time and replace the old set, so a claim that has gone disappears from the model as well.
void DictationList::ApplyShared() {
    QHash<QString, QString> claimants;
    bool marked = false;
    for (const QString& path : model_.Paths()) {
        const std::optional<DictationEntry> entry = model_.EntryOf(path);
        if (!entry || !entry->key || entry->fromRecorder)
            continue;
        if (const std::optional<ClaimStore::Claim> claim = shared_.ClaimOf(path);
            claim && !claim->ours)
            claimants.insert(path, PoolMarks::Claimant(claim->typist));
        const std::optional<SharedMark> shared = shared_.MarkOf(path);
        // A mark counts only if it matches this entry; a new recording under an old name must not
        // inherit it.
        if (!shared || !PoolMarks::Matches(*shared, *entry))
            continue;
        const DictationMark local = store_.State().MarkOf(*entry->key);
        // Stored only when merging changes something, so repeated calls with the same marks write
        // nothing. The flush below then covers all changed marks at once.
        if (const DictationMark merged = PoolMarks::Merged(local, *shared); !(merged == local)) {
            store_.KeepMark(*entry->key, merged);
            marked = true;
        }
    }
    model_.SetClaimants(claimants);
    if (marked) {
        store_.Flush();
        model_.StateChanged();
    }
}

// True while the file can be opened and the share does not mark this same recording as done. Reads
// the mark straight from the share instead of from shared_.
bool DictationList::StillWaiting(const DictationEntry& entry) {
    // Opening asks the share itself; a name this machine has cached may have gone.
    QFile file;
    if (!ReadableFile::Open(entry.path, file).isEmpty())
        return false;
    const std::optional<SharedMark> shared = SharedMarks::ReadOne(entry.path);
    return !(shared && shared->done && PoolMarks::Matches(*shared, entry));
}

void DictationList::ClaimLoaded() {
    const QString path = model_.LoadedPath();
    const std::optional<DictationEntry> entry = model_.EntryOf(path);
    // Listed calls this after every listing, so a path asked for once is not asked for again until
    // SetLoaded clears claimAsked_.
    if (path == claimAsked_ || !entry || !entry->readable || entry->fromRecorder)
        return;
    // Set before the outcome is known: a claim that is taken, stale or failed is reported once,
    // not with each listing.
    claimAsked_ = path;
    const ClaimStore::Result claimed = shared_.Claims().Acquire(path);
    switch (claimed.outcome) {
    case ClaimStore::Outcome::Claimed:
        renewTimer_.start();
        return;
    case ClaimStore::Outcome::Taken:
        Q_EMIT ClaimProblem(
            tr("%1 is being typed by %2: you can listen to it, but it stays theirs.")
                .arg(entry->Name(), PoolMarks::Claimant(claimed.typist)));
        return;
    // A stale claim is not taken here; whoever handles the signal decides, and TakeOver then
    // carries it out.
    case ClaimStore::Outcome::Stale:
        Q_EMIT StaleClaim(path, PoolMarks::Claimant(claimed.typist));
        return;
    case ClaimStore::Outcome::Failed:
        Q_EMIT ShareHint(claimed.problem);
        return;
    }
}

QString DictationList::SetTypist(const QString& name) {
    if (!DictationSettings::SaveTypist(name))
        return tr("Your name cannot be stored: the settings file cannot be written.");
    // Read back from the settings, so the claims carry the name as it was stored.
    shared_.Claims().SetTypist(DictationSettings::Typist());
    return {};
}

// Claims a dictation whatever the claim found by ClaimLoaded was. False means that the reason has
// already gone out as ClaimProblem.
bool DictationList::TakeOver(const QString& path) {
    const ClaimStore::Result claimed = shared_.Claims().TakeOver(path);
    if (claimed.outcome == ClaimStore::Outcome::Claimed) {
        renewTimer_.start();
        shared_.Poll();
        return true;
    }
    Q_EMIT ClaimProblem(
        claimed.outcome == ClaimStore::Outcome::Failed
            ? claimed.problem
            : tr("%1 has been taken by %2 meanwhile.")
                  .arg(QFileInfo(path).fileName(), PoolMarks::Claimant(claimed.typist)));
    return false;
}

// Renew returns the claims that turned out to be lost; each is reported. With none left the timer
// stops, and the next claim that succeeds starts it again.
void DictationList::RenewClaims() {
    for (const QString& lost : shared_.Claims().Renew())
        Q_EMIT ClaimProblem(tr("Your claim on %1 has been taken over by another typist, or "
                               "removed: it may be typed twice.")
                                .arg(QFileInfo(lost).fileName()));
    if (shared_.Claims().Held().isEmpty())
        renewTimer_.stop();
}

QString DictationList::AddFolder(const QString& folder) {
    if (!QDir::isAbsolutePath(folder))
        return tr("%1 is no folder.").arg(folder);
    QStringList folders = WatchedFolders();
    // Cleaned before the comparison, so "/home/a/../b/" is recognised as "/home/b" and not watched
    // twice.
    const QString clean = QDir::cleanPath(folder);
    if (folders.contains(clean))
        return {};
    folders.append(clean);
    // Saved before it is applied: if the settings cannot be written, both watchers keep the old
    // folders.
    if (!DictationSettings::SaveFolders(folders))
        return tr("The folders cannot be stored: the settings file cannot be written.");
    folders_.SetFolders(folders);
    shared_.SetFolders(folders);
    return {};
}

QString DictationList::RemoveFolder(const QString& folder) {
    QStringList folders = WatchedFolders();
    // The folder is compared as it is stored; one that is not in the list counts as removed
    // already.
    if (folders.removeAll(folder) == 0)
        return {};
    if (!DictationSettings::SaveFolders(folders))
        return tr("The folders cannot be stored: the settings file cannot be written.");
    folders_.SetFolders(folders);
    shared_.SetFolders(folders);
    return {};
}

QString DictationList::DoneFolder() const {
    return DictationSettings::DoneFolder();
}

QString DictationList::SetDoneFolder(const QString& folder) {
    if (!folder.isEmpty() && !QDir::isAbsolutePath(folder))
        return tr("%1 is no folder.").arg(folder);
    // An empty folder is stored as such, and MarkDone then leaves dictations where they are.
    if (!DictationSettings::SaveDoneFolder(folder.isEmpty() ? folder : QDir::cleanPath(folder)))
        return tr("The Done folder cannot be stored: the settings file cannot be written.");
    return {};
}

QString DictationList::SetSort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= DictationModel::ColumnCount ||
        (column == filter_.sortColumn() && order == filter_.sortOrder()))
        return {};
    // Applied before saving, so the list is sorted for this session even when the order cannot be
    // kept.
    filter_.sort(column, order);
    if (!DictationSettings::SaveListSort({column, order}))
        return tr("The order of the list cannot be kept: the settings file cannot be written.");
    return {};
}

void DictationList::SetLoaded(const QString& name) {
    const std::optional<FileKey> key = FileKey::Of(name);
    // Without a key the loaded path becomes empty, and the loop below then releases every claim
    // held.
    model_.SetLoaded(key ? key->path : QString());
    // Only here: a claim NextDictation has just made waits for its file to be loaded.
    for (const QString& held : shared_.Claims().Held())
        if (held != model_.LoadedPath())
            shared_.Claims().Release(held);
    // Forgotten so that ClaimLoaded asks again for the file just loaded, even if it was the last
    // one asked for.
    claimAsked_.clear();
    ClaimLoaded();
}

// The entry must have a key; the callers check that. The local store comes first, so a share that
// cannot be written costs only a hint and not the mark. Files on a recorder get no shared mark.
void DictationList::KeepMark(const DictationEntry& entry, const DictationMark& mark) {
    store_.KeepMark(*entry.key, mark);
    store_.Flush();
    model_.StateChanged();
    if (entry.fromRecorder)
        return;
    if (const QString problem =
            shared_.WriteMark(entry.path, PoolMarks::Of(mark, entry, shared_.Claims().Typist()));
        !problem.isEmpty())
        Q_EMIT ShareHint(problem);
}

DictationList::~DictationList() {
    // The worker's lambda uses this object, so it has to end before the members go.
    moves_.waitForDone();
    // The folders' changes are of no interest any more; the marks that follow moved files are.
    const QSignalBlocker quiet(folders_);
    // Calls queued by the worker are no longer delivered once this object is gone, so the results
    // still waiting are applied here.
    ApplyFinished();
}

// Runs work on the worker thread and done on this object's thread with its outcome. work must
// therefore keep to its own copies, while done may use the model and the store.
template <typename Outcome>
void DictationList::OnWorker(std::function<Outcome()> work,
                             std::function<void(const Outcome&)> done) {
    (void)QtConcurrent::run(&moves_, [this, work = std::move(work), done = std::move(done)] {
        const Outcome outcome = work();
        {
            const QMutexLocker lock(&finishedMutex_);
            finished_.append([done, outcome] { done(outcome); });
        }
        QMetaObject::invokeMethod(this, &DictationList::ApplyFinished, Qt::QueuedConnection);
    });
}

// Takes all waiting results at once. If two moves end before the event loop runs, the first call
// applies both and the second finds nothing to do.
void DictationList::ApplyFinished() {
    QList<std::function<void()>> finished;
    {
        const QMutexLocker lock(&finishedMutex_);
        finished.swap(finished_);
    }
    // Run outside the lock, so that a slow step does not hold up the worker and a nested call
    // cannot lock twice.
    for (const std::function<void()>& apply : finished)
        apply();
}

QString DictationList::MarkDone(const QString& path) {
    const std::optional<DictationEntry> entry = model_.EntryOf(path);
    if (!entry || !entry->key || entry->fromRecorder)
        return tr("%1 is no dictation of the watched folders that can be read.").arg(path);
    // A second request during a move would start another one for the same file.
    if (model_.WorkOf(path) != DictationModel::Work::None)
        return tr("%1 is being moved to the Done folder.").arg(entry->Name());
    DictationMark mark = store_.State().MarkOf(*entry->key);
    mark.done = true;
    KeepMark(*entry, mark);
    // The claim goes once the dictation is done on the share and, when it moves, has left the
    // folder (Follow): until then no other typist can claim it, and afterwards one that tries
    // finds it done or gone (StillWaiting), however late its own view of the share.
    const QString doneFolder = DictationSettings::DoneFolder();
    // With no Done folder, or with the file already in it, nothing moves, so Follow is not reached
    // and the claim is released here.
    if (doneFolder.isEmpty() || QFileInfo(path).absolutePath() == QDir::cleanPath(doneFolder)) {
        shared_.Claims().Release(path);
        return {};
    }
    // A rename that gives a result, good or bad, settles the matter at once, and its error is
    // returned to the caller. No result leaves the move to the worker, whose error comes later as
    // MoveFailed.
    if (const std::optional<FileTransfer::Result> renamed =
            FileTransfer::RenameInto(path, doneFolder))
        return Follow(*entry, mark, MoveWave(*entry, doneFolder, *renamed));
    model_.SetWork(path, DictationModel::Work::MovingToDone);
    OnWorker<Move>(
        [entry = *entry, doneFolder] {
            return MoveWave(entry, doneFolder, FileTransfer::MoveInto(entry.path, doneFolder));
        },
        [this, entry = *entry, mark](const Move& move) {
            model_.SetWork(entry.path, DictationModel::Work::None);
            if (const QString error = Follow(entry, mark, move); !error.isEmpty())
                Q_EMIT MoveFailed(error, entry.path);
        });
    return {};
}

// Moves the WAVE file after its VOX file and puts both results together. May run on the worker, so
// it uses only its arguments. Two failures are told apart by moved.error: set when the dictation
// itself stayed, empty when only the WAVE file did.
DictationList::Move DictationList::MoveWave(const DictationEntry& entry, const QString& doneFolder,
                                            const FileTransfer::Result& moved) {
    if (!moved.error.isEmpty())
        return {moved,
                {},
                tr("%1 is marked done but stays where it is: %2.").arg(entry.Name(), moved.error)};
    const QString wave = VVTools::WaveNameFor(entry.path);
    if (!VVTools::HasVoxEnding(entry.path) || !QFileInfo::exists(wave))
        return {moved, {}, {}};
    const FileTransfer::Result waveMoved = FileTransfer::MoveInto(wave, doneFolder);
    if (!waveMoved.error.isEmpty())
        return {
            moved,
            {},
            tr("%1 has moved, but its WAVE file stays: %2.").arg(entry.Name(), waveMoved.error)};
    return {moved, waveMoved, {}};
}

// Carries the mark and the position over to the moved file. If the dictation did not move, only
// the claim goes and the mark stays with the old key. If only the WAVE file failed, all steps are
// done and the error is still returned.
QString DictationList::Follow(const DictationEntry& entry, const DictationMark& mark,
                              const Move& move) {
    shared_.Claims().Release(entry.path);
    if (!move.dictation.error.isEmpty())
        return move.error;
    // The key contains the path, so the moved file has a different one: the old key gets an empty
    // mark and the new one the real mark.
    store_.KeepMark(*entry.key, {});
    if (!entry.fromRecorder)
        SharedMarks::Remove(entry.path);
    if (const std::optional<FileKey> movedKey = FileKey::Of(move.dictation.path))
        store_.KeepMark(*movedKey, mark);
    // A VOX file's position is kept for the WAVE file that plays; it follows that one.
    if (const std::optional<double> position = model_.PositionOf(entry.path))
        if (const std::optional<FileKey> playedKey =
                FileKey::Of(move.wave.path.isEmpty() ? move.dictation.path : move.wave.path))
            store_.KeepPosition(*playedKey, *position);
    store_.Flush();
    folders_.Rescan(entry.folder);
    Q_EMIT Moved(entry.path, move.dictation.path);
    if (!move.wave.path.isEmpty())
        Q_EMIT Moved(VVTools::WaveNameFor(entry.path), move.wave.path);
    return move.error;
}

void DictationList::SetUrgent(const QString& path, bool urgent) {
    ChangeMark(path, [urgent](DictationMark& mark) { mark.urgent = urgent; });
}

void DictationList::SetNote(const QString& path, const QString& note) {
    ChangeMark(path, [&note](DictationMark& mark) { mark.note = note; });
}

// Changes one part of the stored mark and writes the whole back: setting urgent keeps the note and
// the done flag. An unknown or unreadable path is ignored.
void DictationList::ChangeMark(const QString& path,
                               const std::function<void(DictationMark&)>& change) {
    const std::optional<DictationEntry> entry = model_.EntryOf(path);
    if (!entry || !entry->key)
        return;
    DictationMark mark = store_.State().MarkOf(*entry->key);
    change(mark);
    KeepMark(*entry, mark);
}

QString DictationList::Import(const QString& path) {
    const std::optional<DictationEntry> entry = model_.EntryOf(path);
    if (!entry || !entry->fromRecorder || !entry->readable)
        return tr("%1 is no dictation on a recorder that can be read.").arg(path);
    if (model_.WorkOf(path) != DictationModel::Work::None)
        return tr("%1 is being imported.").arg(entry->Name());
    const QStringList folders = WatchedFolders();
    if (folders.isEmpty())
        return tr("Add a folder to the list first: imported dictations go to the first one.");
    // Set until the copy has ended, so a second import of the same file is refused above.
    model_.SetWork(path, DictationModel::Work::Importing);
    OnWorker<FileTransfer::Result>(
        [path, folder = folders.front()] { return FileTransfer::CopyInto(path, folder); },
        [this, path, name = entry->Name(),
         folder = folders.front()](const FileTransfer::Result& copied) {
            model_.SetWork(path, DictationModel::Work::None);
            if (!copied.error.isEmpty())
                Q_EMIT ImportFailed(tr("%1 cannot be imported: %2.").arg(name, copied.error), path);
            else
                folders_.Rescan(folder);
        });
    return {};
}

// Returns the first dictation in list order that it can claim, or no value when there is nothing
// to offer. If the first fails, the second is taken and the third is claimed, the third is
// returned; were the third taken as well, the first would be.
std::optional<QString> DictationList::NextDictation() {
    // Whatever the status the window shows, in the list's order; sorted on demand, so that
    // listing pays for one sorted view only.
    DictationFilter order;
    order.setSourceModel(&model_);
    order.sort(filter_.sortColumn(), filter_.sortOrder());
    const QString loaded = model_.LoadedPath();
    // The first that could not be claimed (a read-only share), should none be claimable.
    std::optional<QString> unclaimed;
    for (const QString& path : order.Paths()) {
        const std::optional<DictationEntry> entry = model_.EntryOf(path);
        // The model's claimants spare an attempt on files known to be taken, but they may be out
        // of date, so Acquire decides.
        if (path == loaded || !entry || !entry->readable || entry->fromRecorder ||
            !model_.ClaimantOf(path).isEmpty())
            continue;
        // Claimed before it is offered: of two typists asking at once, one gets it and the
        // other the next one.
        const ClaimStore::Result claimed = shared_.Claims().Acquire(path);
        switch (claimed.outcome) {
        case ClaimStore::Outcome::Claimed:
            // Checked only with the claim in hand, since another typist may have finished and
            // released the file just before.
            if (!StillWaiting(*entry)) {
                shared_.Claims().Release(path);
                continue;
            }
            claimAsked_ = path;
            renewTimer_.start();
            return path;
        case ClaimStore::Outcome::Taken:
        case ClaimStore::Outcome::Stale:
            continue;
        case ClaimStore::Outcome::Failed:
            // Only the first failure gives a hint; a read-only share would otherwise repeat it for
            // each file.
            if (!unclaimed) {
                Q_EMIT ShareHint(claimed.problem);
                unclaimed = path;
            }
            continue;
        }
    }
    // Listed and played all the same.
    return unclaimed;
}
