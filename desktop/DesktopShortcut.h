#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>

// One action the desktop's own keys can run: an action id of the action table, the text the
// desktop shows for it, and the key the typist would like for it (none: the desktop or the
// typist chooses).
struct DesktopShortcut {
    QString id;
    QString description;
    QKeyCombination preferred;

    // Every action worth a key of its own, with the program's keys as the preferred ones: Pause
    // for Play/Pause, F9 to F12 for Go to Beginning, Rewind, Fast Forward and Go to End.
    static QList<DesktopShortcut> Defaults();
};
