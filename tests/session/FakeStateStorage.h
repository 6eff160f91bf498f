#pragma once

#include "StateStorage.h"

#include <QMutex>
#include <QWaitCondition>

// A storage in memory that can be made to hang (as a slow disk or a held lock would) or to
// fail. Called on the store's writer thread, set up and inspected on the test's.
class FakeStateStorage : public StateStorage {
public:
    // Later calls wait until Open(); a call already waiting counts as started.
    void Close() {
        QMutexLocker lock(&mutex_);
        open_ = false;
    }
    void Open() {
        QMutexLocker lock(&mutex_);
        open_ = true;
        changed_.wakeAll();
    }
    // Empty: calls succeed.
    void FailWith(const QString& error) {
        QMutexLocker lock(&mutex_);
        error_ = error;
    }
    int Updates() const {
        QMutexLocker lock(&mutex_);
        return updates_;
    }
    // Calls that have begun, including one that waits.
    int Started() const {
        QMutexLocker lock(&mutex_);
        return started_;
    }
    SessionState Held() const {
        QMutexLocker lock(&mutex_);
        return state_;
    }
    void Hold(const SessionState& state) {
        QMutexLocker lock(&mutex_);
        state_ = state;
    }

    Result Read() override {
        QMutexLocker lock(&mutex_);
        Enter(lock);
        if (!error_.isEmpty())
            return {std::nullopt, error_};
        return {state_, {}};
    }
    Result Update(const StateChanges& changes) override {
        QMutexLocker lock(&mutex_);
        Enter(lock);
        ++updates_;
        if (!error_.isEmpty())
            return {std::nullopt, error_};
        changes.ApplyTo(state_);
        return {state_, {}};
    }

private:
    void Enter(QMutexLocker<QMutex>& lock) {
        ++started_;
        while (!open_)
            changed_.wait(lock.mutex());
    }

    mutable QMutex mutex_;
    QWaitCondition changed_;
    bool open_ = true;
    int updates_ = 0;
    int started_ = 0;
    QString error_;
    SessionState state_;
};
