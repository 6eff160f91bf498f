/*
 * Turns the rows of the key table into one entry per action, joining rows that share an action.
 */
#include "DesktopShortcut.h"

#include <algorithm>

QList<DesktopShortcut> DesktopShortcut::Of(const QList<KeyChoices::Choice>& choices) {
    QList<DesktopShortcut> shortcuts;
    const QList<KeyChoices::Slot>& slots = KeyChoices::Slots();
    for (qsizetype index = 0; index < slots.size(); ++index) {
        // choices may be shorter than the table; a row beyond its end counts as having no key.
        const QKeyCombination key = index < choices.size() ? choices[index].key : QKeyCombination();
        const auto known = std::find_if(shortcuts.begin(), shortcuts.end(),
                                        [&slots, index](const DesktopShortcut& shortcut) {
                                            return shortcut.id == slots[index].action;
                                        });
        // For two rows of one action, no key and then Ctrl+P gives Ctrl+P, while F5 and then
        // Ctrl+P keeps F5.
        if (known == shortcuts.end())
            shortcuts.append({slots[index].action, slots[index].caption, key});
        else if (known->preferred.key() == Qt::Key_unknown)
            known->preferred = key;
    }
    return shortcuts;
}
