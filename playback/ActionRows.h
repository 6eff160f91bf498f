#pragma once

#include "SettingsSchema.h"

#include <QString>
#include <vector>

// The menus of the newer actions, after Features, in this order. None: the action has no item of
// its own there (the main window's own menus name the transport's actions themselves).
enum class ActionMenu { None, Position, LoopsAndPhrases, Sound, Dictation };

// A global key the typist may give the action: one slot of the key table, stored under its
// `Key ...` setting (whose default text is the default key), the transport keys with their key
// codes (VirtualKeys). `caption` names a second slot of the same action; null for the first.
struct ActionKey {
    SettingsSchema::CheckedKey setting;
    qint32 virtualKey = 0;
    const char* caption = nullptr;
};

// One action of the program, as every source of commands, the menus, the key table and the
// command list know it. The handler is not here: the capability that owns the action registers
// it with the ActionTable when the program is wired.
struct ActionRow {
    QString id;
    // Translated in the "ActionTable" context; "&" marks the menu's access key, which the lists
    // of actions leave out (ActionRows::Caption).
    const char* caption;
    // A source held down (a pedal) runs the action again and again while held.
    bool repeatsWhileHeld = false;
    ActionMenu menu = ActionMenu::None;
    // Rows of one menu with different groups are set apart by a line.
    int group = 0;
    // The menu item shows the state the handler's owner reports (ActionTable::IsOn).
    bool checkable = false;
    // Empty: the action takes no global key.
    std::vector<ActionKey> keys;
};

namespace ActionRows {

// Every action, in the order of the command list, the pedal's list and the key table. A new
// action is one row here (at the end: stored keys are read by their settings' names, but tests
// and the key table's rows go by order) and its handler where its capability is wired.
const std::vector<ActionRow>& All();

// The row of id; nullptr for an id no row has.
const ActionRow* Find(const QString& id);

// The command list of --help: one id a line, indented.
QString CommandList(const std::vector<ActionRow>& rows);

// The caption as lists of actions show it: translated, without access-key marks ("&&" stays a
// plain "&").
QString Caption(const ActionRow& row);
// The caption as a menu item shows it: translated, with its access-key mark.
QString MenuCaption(const ActionRow& row);

} // namespace ActionRows
