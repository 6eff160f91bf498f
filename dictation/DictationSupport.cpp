/*
 * Connects the typist's actions with the player, the state store and the dictation list, and sends
 * the outcome on as signals. Flags are kept in the store under the loaded file's FileKey, and a
 * change in them is announced with FlagsChanged. Marking done can outlast its call: the flags are
 * set aside in flagsToWrite_ by path before the list is told, then written by the Moved handler,
 * the MoveFailed handler or MarkDone itself. The list and its window are made on first use, and
 * the window, which is made from the list, goes first at the end.
 */
#include "DictationSupport.h"

#include "ActionTable.h"
#include "DictationList.h"
#include "FileKey.h"
#include "FlagsFile.h"
#include "Timestamp.h"
#include "frmFlagNote.h"
#include "MediaPlayerControl.h"
#include "StateStore.h"
#include "frmDictationList.h"

namespace {

// A flag within this of the position is the one standing there: next-flag goes past it, and
// previous-flag goes to the one before it.
constexpr double SameSpotSeconds = 1;

} // namespace

DictationSupport::DictationSupport(StateStore& store, MediaPlayerControl& player,
                                   ActionTable& actions)
    : store_(store), player_(player) {
    // ShowList returns nothing, hence the Always wrapper; the other handlers return whether the
    // action did something.
    actions.Handle(ActionTable::ShowList, ActionTable::Always([this] { ShowList(); }));
    actions.Handle(ActionTable::MarkDone, [this] { return MarkChosenDone(); });
    actions.Handle(ActionTable::MarkDoneNext, [this] { return MarkDoneAndNext(); });
    actions.Handle(ActionTable::NextDictation, [this] { return OpenNext(); });
    actions.Handle(ActionTable::Flag, [this] {
        const Flagged flagged = Flag({});
        if (!flagged.position)
            Q_EMIT Hint(flagged.problem);
        return flagged.position.has_value();
    });
    actions.Handle(ActionTable::FlagNote, [this] { return AskForFlagNote(); });
    actions.Handle(ActionTable::NextFlag, [this] { return GoToFlag(true); });
    actions.Handle(ActionTable::PreviousFlag, [this] { return GoToFlag(false); });
    // A file can be loaded before the store is ready, so its flags are sent out again then.
    connect(&store_, &StateStore::Ready, this, &DictationSupport::ShowFlags);
}

DictationSupport::~DictationSupport() {
    // The window has no parent to delete it. If it has closed and deleted itself already, the
    // QPointer is null and this does nothing.
    delete noteWindow_;
}

void DictationSupport::Start() {
    // Making the list is all the start there is; if it exists already, nothing happens.
    Dictations();
}

void DictationSupport::SetLoaded(const QString& name) {
    loaded_ = name;
    // A list made later gets the name from loaded_ in Dictations().
    if (list_)
        list_->SetLoaded(name);
    ShowFlags();
}

DictationSupport::Flagged DictationSupport::Flag(const QString& note) {
    return FlagAt(loaded_, player_.CurrentPosition(), note);
}

DictationSupport::Flagged DictationSupport::FlagAt(const QString& file, double position,
                                                   const QString& note) {
    if (const QString problem = FlagProblem(file); !problem.isEmpty())
        return {std::nullopt, problem};
    // FlagProblem has just found a key for this same name, so the key is used below without a
    // test.
    const std::optional<FileKey> key = FileKey::Of(file);
    // The whole mark is read, extended and stored again, so what else it holds is kept.
    DictationMark mark = store_.State().MarkOf(*key);
    mark.flags.append({position, note});
    store_.KeepMark(*key, mark);
    // The flag may belong to a file that is no longer loaded, when its note took a while; this
    // still sends the loaded file's flags.
    ShowFlags();
    return {position, {}};
}

QString DictationSupport::FlagProblem(const QString& file) {
    if (file.isEmpty())
        return tr("No file is loaded to flag.");
    if (!FileKey::Of(file))
        return tr("Flags are kept for files on a disk, not for web addresses.");
    return {};
}

bool DictationSupport::AskForFlagNote() {
    if (const QString problem = FlagProblem(loaded_); !problem.isEmpty()) {
        Q_EMIT Hint(problem);
        return false;
    }
    // The flag goes where the typist asked for it, in the file loaded then, however long the
    // note takes to type; a newer request replaces an unanswered one.
    const double position = player_.CurrentPosition();
    delete noteWindow_;
    noteWindow_ = new frmFlagNote(Timestamp::Text(position, 0, Timestamp::Format::Plain));
    noteWindow_->setAttribute(Qt::WA_DeleteOnClose);
    connect(noteWindow_, &QDialog::accepted, this,
            [this, file = loaded_, position, window = noteWindow_.data()] {
                // FlagAt checks the file again, and the note is read from the window that was
                // accepted, not from whichever noteWindow_ holds now.
                const Flagged flagged = FlagAt(file, position, window->Note());
                if (!flagged.position)
                    Q_EMIT Notice(flagged.problem);
            });
    noteWindow_->open();
    noteWindow_->activateWindow();
    return true;
}

QList<DictationFlag> DictationSupport::LoadedFlags() const {
    const std::optional<FileKey> key = loaded_.isEmpty() ? std::nullopt : FileKey::Of(loaded_);
    return key ? store_.State().MarkOf(*key).flags : QList<DictationFlag>();
}

void DictationSupport::ShowFlags() {
    QList<double> positions;
    for (const DictationFlag& flag : LoadedFlags())
        positions.append(flag.position);
    // Sent with an empty list too, so that a receiver can drop the flags of the file before.
    Q_EMIT FlagsChanged(positions);
}

bool DictationSupport::GoToFlag(bool next) {
    const double position = player_.CurrentPosition();
    std::optional<double> target;
    // Relies on flags in ascending order of position: forward stops at the first match, backward
    // lets each later match replace the one before. With flags at 10, 20 and 30 and the player at
    // 20.5, next looks beyond 21.5 and goes to 30, previous looks below 19.5 and goes to 10.
    for (const DictationFlag& flag : LoadedFlags()) {
        if (next && flag.position > position + SameSpotSeconds) {
            target = flag.position;
            break;
        }
        if (!next && flag.position < position - SameSpotSeconds)
            target = flag.position;
    }
    if (!target) {
        Q_EMIT Hint(next ? tr("No further flag") : tr("No flag before this one"));
        return false;
    }
    player_.SetCurrentPosition(*target);
    return true;
}

void DictationSupport::WriteFlagsFile(const QString& dictation, const QList<DictationFlag>& flags) {
    // A failed write is only told to the typist; the dictation stays marked done.
    if (const QString problem = FlagsFile::Write(dictation, flags); !problem.isEmpty())
        Q_EMIT Notice(problem);
}

void DictationSupport::TakeOver(const QString& path) {
    Dictations().TakeOver(path);
}

void DictationSupport::Finish() {
    // An action handled after this would make the list anew, so it belongs at the very end.
    window_.reset();
    list_.reset();
}

DictationList& DictationSupport::Dictations() {
    if (!list_) {
        list_ = std::make_unique<DictationList>(store_);
        connect(list_.get(), &DictationList::MoveFailed, this,
                [this](const QString& text, const QString& path) {
                    Q_EMIT Notice(text);
                    // take() removes the entry as it hands over the flags, so they are written
                    // once.
                    if (flagsToWrite_.contains(path))
                        WriteFlagsFile(path, flagsToWrite_.take(path));
                });
        connect(list_.get(), &DictationList::Moved, this,
                [this](const QString& from, const QString& to) {
                    // The name and the flags file are dealt with before Moved goes out, so a
                    // receiver that calls back, to set a flag for instance, works on the new path.
                    if (loaded_ == from)
                        loaded_ = to;
                    if (flagsToWrite_.contains(from))
                        WriteFlagsFile(to, flagsToWrite_.take(from));
                    Q_EMIT Moved(from, to);
                });
        connect(list_.get(), &DictationList::StaleClaim, this, &DictationSupport::StaleClaim);
        connect(list_.get(), &DictationList::ClaimProblem, this, &DictationSupport::Notice);
        connect(list_.get(), &DictationList::ShareHint, this, &DictationSupport::Hint);
        // Comes after the connections, so that anything the list signals in answer is passed on.
        list_->SetLoaded(loaded_);
    }
    return *list_;
}

void DictationSupport::ShowList() {
    if (!window_) {
        window_ = std::make_unique<frmDictationList>(Dictations());
        connect(window_.get(), &frmDictationList::OpenRequested, this,
                &DictationSupport::OpenRequested);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool DictationSupport::MarkChosenDone() {
    return MarkDone(window_ && window_->isActiveWindow() ? window_->ChosenPath()
                                                         : Dictations().LoadedPath());
}

bool DictationSupport::MarkDoneAndNext() {
    // A dictation that could not be marked done stops here, and the next one is not opened.
    return MarkDone(Dictations().LoadedPath()) && OpenNext();
}

// The flags set aside have three ways out: a move that ends during the call has them written by
// the Moved handler, one still under way leaves them in flagsToWrite_ for a later signal, and with
// no work pending they are written here beside path.
bool DictationSupport::MarkDone(const QString& path) {
    if (path.isEmpty()) {
        Q_EMIT Hint(tr("The loaded file is not in the dictation list."));
        return false;
    }
    // Before the mark: a move within the file system has happened when MarkDone returns.
    if (const std::optional<FileKey> key = FileKey::Of(path))
        if (const QList<DictationFlag> flags = store_.State().MarkOf(*key).flags; !flags.isEmpty())
            flagsToWrite_.insert(path, flags);
    if (const QString problem = Dictations().MarkDone(path); !problem.isEmpty()) {
        // Left in place, the flags of this refused attempt could be written by a later move of the
        // same path.
        flagsToWrite_.remove(path);
        Q_EMIT Notice(problem);
        return false;
    }
    // Not moved (no Done folder, or there already): beside it where it is.
    if (flagsToWrite_.contains(path) &&
        Dictations().Model().WorkOf(path) == DictationModel::Work::None)
        WriteFlagsFile(path, flagsToWrite_.take(path));
    return true;
}

bool DictationSupport::OpenNext() {
    const std::optional<QString> next = Dictations().NextDictation();
    if (!next) {
        Q_EMIT Hint(tr("No dictation is waiting in the dictation list."));
        return false;
    }
    // This only asks for the opening: loaded_ changes when SetLoaded is called, so true means that
    // the request went out.
    Q_EMIT OpenRequested(*next);
    return true;
}
