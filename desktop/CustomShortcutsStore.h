#pragma once

#include "DesktopShortcut.h"

#include <QList>
#include <QString>

// The desktop's own list of keyboard shortcuts that run commands (GNOME's custom shortcuts),
// where this program keeps entries that run "Auralis2000 --command <id>" beside the typist's
// own, which it never changes. DesktopKeys talks to this interface; tests give it a fake. Every
// call returns when done (short local writes); GUI thread.
class CustomShortcutsStore {
public:
    struct Entry {
        QString id;
        // The key in the desktop's accelerator text; empty when the entry has none.
        QString binding;
        // The command line as stored.
        QString command;
        // It runs another program than this one (this program was moved or reinstalled since).
        bool stale = false;
    };

    // One of this program's shortcuts whose key already runs an entry of the typist's own.
    struct Clash {
        DesktopShortcut shortcut;
        // The name of the typist's entry.
        QString theirs;
    };

    virtual ~CustomShortcutsStore() = default;

    // Why entries cannot be kept here (no such desktop settings, nowhere to store them); empty
    // when they can. Nothing else may be called while this is not empty.
    virtual QString Unavailable() const = 0;
    // Writes one entry for each shortcut (replacing this program's earlier ones) and reads them
    // back; empty when all were stored, else what went wrong.
    virtual QString Add(const QList<DesktopShortcut>& shortcuts) = 0;
    // This program's entries, as stored now.
    virtual QList<Entry> Ours() const = 0;
    // The shortcuts among these whose key an entry of the typist's has, each once.
    virtual QList<Clash> Clashes(const QList<DesktopShortcut>& shortcuts) const = 0;
    // Takes this program's entries out again; empty when done, else what went wrong.
    virtual QString Remove() = 0;
};
