/*
 * Applies each change to state_ and to pending_, and moves data between the GUI thread and a
 * writer thread by queued calls. A flush turns pending_ into writing_ and posts a copy to the
 * writer; the result comes back to WriteDone, which either rebuilds state_ from it or puts the
 * changes back for another try. As only posted copies cross over, the members need no lock.
 */
#include "StateStore.h"

#include "StateStorage.h"

#include <utility>

StateStore::StateStore(std::unique_ptr<StateStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), writer_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("StateWriter"));
    // The object has no code of its own: it is only the address that makes posted calls run on
    // thread_. They run in the order posted, so this first read comes before any write.
    writer_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        writer_.get(),
        [this, storage = storage_.get()] {
            const StateStorage::Result read = storage->Read();
            QMetaObject::invokeMethod(
                this, [this, read] { ReadDone(read.state, read.error); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

StateStore::~StateStore() {
    Close();
}

QString StateStore::Close() {
    if (thread_.isRunning()) {
        // Posted after every write handed over, so the thread ends once they are done.
        QMetaObject::invokeMethod(
            writer_.get(), [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        thread_.wait();
    }
    // A write whose result was not delivered is written again with the rest: applying the same
    // changes twice leaves the same state.
    StateChanges last = std::exchange(writing_, {});
    // The older changes go first, so that a newer position for the same path wins.
    last.Append(pending_);
    pending_ = {};
    busy_ = false;
    if (last.IsEmpty())
        return {};
    const StateStorage::Result written = storage_->Update(last);
    if (written.state)
        return {};
    // Kept so that a second Close, such as the destructor's, tries them again.
    pending_ = last;
    return written.error;
}

void StateStore::KeepPosition(const FileKey& key, double position) {
    StateChanges change;
    change.KeepPosition(key, position);
    Change(change);
}

void StateStore::KeepMark(const FileKey& key, const DictationMark& mark) {
    StateChanges change;
    change.KeepMark(key, mark);
    Change(change);
}

void StateStore::AddRecent(const QString& name) {
    StateChanges change;
    change.AddRecent(name);
    Change(change);
}

void StateStore::RemoveRecent(const QString& name) {
    StateChanges change;
    change.RemoveRecent(name);
    Change(change);
}

void StateStore::RenameRecent(const QString& from, const QString& to) {
    StateChanges change;
    change.RenameRecent(from, to);
    Change(change);
}

void StateStore::Flush() {
    // After Close the thread no longer takes calls, so a write posted to it would never run.
    if (pending_.IsEmpty() || thread_.isFinished())
        return;
    if (busy_)
        flushWanted_ = true;
    else
        StartWrite();
}

void StateStore::Change(const StateChanges& change) {
    change.ApplyTo(state_);
    pending_.Append(change);
}

void StateStore::StartWrite() {
    // writing_ stays here until the result arrives, in case the write fails; the writer works on
    // its own copy.
    writing_ = std::exchange(pending_, {});
    busy_ = true;
    flushWanted_ = false;
    QMetaObject::invokeMethod(
        writer_.get(),
        [this, storage = storage_.get(), changes = writing_] {
            const StateStorage::Result written = storage->Update(changes);
            QMetaObject::invokeMethod(
                this, [this, written] { WriteDone(written.state, written.error); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void StateStore::ReadDone(const std::optional<SessionState>& read, const QString& error) {
    if (read) {
        state_ = *read;
        // What was read lacks changes made before it arrived, even those already handed to the
        // writer, so both lists are applied again, older first.
        writing_.ApplyTo(state_);
        pending_.ApplyTo(state_);
    } else {
        Report(error);
    }
    ready_ = true;
    Q_EMIT Ready();
}

void StateStore::WriteDone(const std::optional<SessionState>& written, const QString& error) {
    busy_ = false;
    if (written) {
        writing_ = {};
        state_ = *written;
        // The result already contains writing_; only changes made during the write are missing
        // from it.
        pending_.ApplyTo(state_);
        reported_ = false;
    } else {
        // If 10 was being written for a path and 20 was kept meanwhile, the joined list holds only
        // 20.
        StateChanges again = std::exchange(writing_, {});
        again.Append(pending_);
        pending_ = again;
        Report(error);
    }
    Q_EMIT Written();
    // After a failure this retries at once if a flush was asked for during the write; otherwise
    // the changes wait for the next Flush.
    if (flushWanted_)
        Flush();
}

void StateStore::Report(const QString& error) {
    if (std::exchange(reported_, true))
        return;
    Q_EMIT Problem(tr("Positions and recent files cannot be kept: %1.").arg(error));
}
