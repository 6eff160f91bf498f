/*
 * Builds the menu-bar menus from the action rows and keeps their texts and checks current. The
 * constructor makes a menu for each entry of a fixed list that has rows, and runs Refresh when a
 * menu opens or one of its items is triggered. An item carries its row's id as data, and that id
 * leads Refresh to the caption, the key text and the switch's state.
 */
#include "ActionMenus.h"

#include "ActionTable.h"

#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace {

struct MenuName {
    ActionMenu menu;
    const char* objectName;
    // Only marked for translation here; tr() looks the text up when the menu is made.
    const char* caption;
};

const MenuName Menus[] = {
    {ActionMenu::Position, "mnuPosition", QT_TRANSLATE_NOOP("ActionMenus", "&Position")},
    {ActionMenu::LoopsAndPhrases, "mnuLoops",
     QT_TRANSLATE_NOOP("ActionMenus", "&Loops and Phrases")},
    {ActionMenu::Sound, "mnuSound", QT_TRANSLATE_NOOP("ActionMenus", "&Sound")},
    {ActionMenu::Dictation, "mnuDictation", QT_TRANSLATE_NOOP("ActionMenus", "&Dictation")},
};

// The row's id, which the item holds as its data.
QString IdOf(const QAction* item) {
    return item->data().toString();
}

} // namespace

ActionMenus::ActionMenus(const std::vector<ActionRow>& rows, ActionTable& actions,
                         std::function<QString(const QString& id)> keyText, QMenuBar& bar,
                         QAction* before)
    : QObject(&bar), actions_(actions), keyText_(std::move(keyText)) {
    for (const MenuName& name : Menus) {
        QMenu* menu = nullptr;
        int group = 0;
        for (const ActionRow& row : rows) {
            if (row.menu != name.menu)
                continue;
            // Made at the first matching row, so a menu without rows is not added. That row sets
            // group without a separator: groups 1, 1, 2 give one line, before the third item.
            if (!menu) {
                menu = new QMenu(tr(name.caption), &bar);
                menu->setObjectName(QLatin1String(name.objectName));
                bar.insertMenu(before, menu);
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { Refresh(menu); });
            } else if (row.group != group) {
                menu->addSeparator();
            }
            group = row.group;
            QAction* item = menu->addAction(ActionRows::MenuCaption(row));
            item->setObjectName(row.id);
            item->setData(row.id);
            captions_.insert(row.id, ActionRows::MenuCaption(row));
            item->setCheckable(row.checkable);
            connect(item, &QAction::triggered, this, [this, menu, id = row.id] {
                actions_.Run(id);
                // Qt has already flipped a checkable item's check by now; this sets it to the
                // state the action table reports.
                Refresh(menu);
            });
        }
        if (menu)
            Refresh(menu);
    }
}

void ActionMenus::Refresh(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const QString id = IdOf(item);
        QString key = keyText_(id);
        // Qt's menus show what follows a tab in the shortcut column, "&" marks there too.
        key.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Starts from the stored caption, not the item's present text, so that keys do not pile up
        // from one refresh to the next.
        item->setText(key.isEmpty() ? captions_.value(id)
                                    : captions_.value(id) + QLatin1Char('\t') + key);
        if (item->isCheckable())
            item->setChecked(actions_.IsOn(id));
    }
}
