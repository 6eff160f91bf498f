#pragma once

#include "KeyChoices.h"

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

    // Every action of the key table once, in its order, named as the table names it, with the
    // first key the typist's choices give it as the preferred one.
    static QList<DesktopShortcut> Of(const QList<KeyChoices::Choice>& choices);
};
