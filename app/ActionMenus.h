#pragma once

#include "ActionRows.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <vector>

class ActionTable;
class QAction;
class QMenu;
class QMenuBar;

// The menus of the newer actions, made from the action rows that name a menu: one menu each, in
// the order of ActionMenu, inserted into the main window's menu bar before `before` (Help). Each
// item runs its row through the action table and shows the key chosen for it beside its caption
// (as text: the item takes no shortcut of its own, so a key works once, through the key table);
// checkable rows show their switch's state. Texts and checks are read again each time a menu
// opens. Object names: the menu "mnu" + its name (mnuPosition, mnuLoops, mnuSound,
// mnuDictation), the item the row's id, which is also the item's data. GUI thread.
class ActionMenus : public QObject {
    Q_OBJECT

public:
    // keyText: the key chosen for an action as the typist reads it, empty for none. actions must
    // outlive the menus.
    ActionMenus(const std::vector<ActionRow>& rows, ActionTable& actions,
                std::function<QString(const QString& id)> keyText, QMenuBar& bar,
                QAction* before);

private:
    void Refresh(QMenu* menu);

    ActionTable& actions_;
    std::function<QString(const QString& id)> keyText_;
    QHash<QString, QString> captions_;
};
