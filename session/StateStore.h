#pragma once

#include "SessionState.h"
#include "StateChanges.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class StateStorage;

// The typist's state kept in memory, so that a key, a pedal repeat or a click on the waveform
// never waits on a disk: changes apply to the state at once and reach the storage when Flush()
// is called (the session calls it when playback settles: a pause, an open, the keep timer) and
// when this object ends. Writes run on a thread of their own, one at a time; flushes made while
// one runs are gathered into the next. Each write applies the changes to what the storage holds
// then (another running copy's changes stay), and the state in memory becomes that result with
// the changes made since. A failed write keeps its changes for the next one.
// GUI thread; the storage is used on the writer thread only (and by the destructor once that
// thread has ended).
class StateStore : public QObject {
    Q_OBJECT

public:
    // Starts reading the storage at once; until Ready(), State() holds only the changes made here.
    explicit StateStore(std::unique_ptr<StateStorage> storage, QObject* parent = nullptr);
    // Writes what has not been written (Close()).
    ~StateStore() override;

    const SessionState& State() const { return state_; }
    bool IsReady() const { return ready_; }
    // True while changes wait to be written or a write runs (or failed and waits to be tried
    // again).
    bool HasUnwritten() const { return busy_ || !pending_.IsEmpty(); }

    void KeepPosition(const FileKey& key, double position);
    void KeepMark(const FileKey& key, const DictationMark& mark);
    void AddRecent(const QString& name);
    void RemoveRecent(const QString& name);
    void RenameRecent(const QString& from, const QString& to);

    // Starts writing the changes made so far; returns at once. Does nothing once Close() has
    // run: later changes are written when this object ends.
    void Flush();
    // The last write, as the program ends: waits for the writes under way, then writes what is
    // left on this thread. Returns why that failed, for the typist; empty when it succeeded or
    // nothing was left. Blocks on the storage.
    QString Close();

Q_SIGNALS:
    // The storage has been read (or could not be): State() holds what it held.
    void Ready();
    // The state cannot be read or kept: a sentence for the typist. Sent once, and again only
    // after a write has succeeded in between.
    void Problem(const QString& text);
    // A write has ended, successfully or not.
    void Written();

private:
    void Change(const StateChanges& change);
    void StartWrite();
    void ReadDone(const std::optional<SessionState>& read, const QString& error);
    void WriteDone(const std::optional<SessionState>& written, const QString& error);
    void Report(const QString& error);

    std::unique_ptr<StateStorage> storage_;
    QThread thread_;
    // Lives on thread_; the writer's calls are posted to it.
    std::unique_ptr<QObject> writer_;
    SessionState state_;
    bool ready_ = false;
    // Made, not yet handed to the writer; and handed to it, not yet written.
    StateChanges pending_;
    StateChanges writing_;
    bool busy_ = false;
    bool flushWanted_ = false;
    bool reported_ = false;
};
