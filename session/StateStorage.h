#pragma once

#include "SessionState.h"
#include "StateChanges.h"

#include <QString>
#include <optional>

// Where the state lives between runs, as StateStore sees it: StateFile, or a fake in tests.
// Both calls block (on a lock, a slow disk); StateStore makes them on its writer thread only,
// one at a time.
class StateStorage {
public:
    // The state the storage holds after the call; nothing, with error saying why in a sentence
    // that names the file, when it could not be read or written.
    struct Result {
        std::optional<SessionState> state;
        QString error;
    };

    virtual ~StateStorage() = default;

    virtual Result Read() = 0;
    // Applies changes to what the storage holds now and keeps the result.
    virtual Result Update(const StateChanges& changes) = 0;
};
