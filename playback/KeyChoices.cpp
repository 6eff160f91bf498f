/*
 * Turns the keys of the action rows into a flat list of slots and keeps the typist's choices in a
 * parallel list, where index n of the choices belongs to slot n. Load passes stored text through
 * Parse and then Refusal, Store writes keys back as portable text, and GrabsOf sorts the choices
 * into the two lists for the hook. That shared index is what ties a key to its action, so a slot
 * without a key still takes up an entry.
 */
#include "KeyChoices.h"

#include "WinHook.h"

#include <QKeySequence>

namespace {

// Shift is left out because Shift with a letter still types: Shift+A has none of these modifiers
// and is refused.
constexpr Qt::KeyboardModifiers CommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// A default-built QKeyCombination holds Key_unknown; code 0 counts as no key too, whatever
// modifiers come with it.
bool IsNone(QKeyCombination key) {
    return key.key() == Qt::Key_unknown || key.key() == Qt::Key(0);
}

// Keys that type, move or edit nothing, which the typist can give up in every program.
bool IsCommandKey(Qt::Key key) {
    switch (key) {
    case Qt::Key_Pause:
    case Qt::Key_Print:
    case Qt::Key_ScrollLock:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaStop:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaNext:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

// The shortcuts every program and the desktop itself live by (copy, paste, undo, save, find,
// switching and closing windows): taken globally, they would stop working everywhere.
bool IsCommonShortcut(QKeyCombination key) {
    // The comparisons below are exact, so a keypad flag left in would let a shortcut slip past
    // them.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key code = key.key();
    if (code == Qt::Key_Meta || code == Qt::Key_Super_L || code == Qt::Key_Super_R)
        return true;
    static const QList<Qt::Key> editing{Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y,
                                        Qt::Key_A, Qt::Key_S, Qt::Key_F, Qt::Key_P, Qt::Key_N,
                                        Qt::Key_O, Qt::Key_W, Qt::Key_Q, Qt::Key_T};
    // Ctrl+C and Ctrl+Shift+C match here, while Ctrl+Alt+C does not and stays available.
    if ((modifiers == Qt::ControlModifier ||
         modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) &&
        editing.contains(code))
        return true;
    const bool altOnly = modifiers == Qt::AltModifier ||
                         modifiers == (Qt::AltModifier | Qt::ShiftModifier);
    if (altOnly && (code == Qt::Key_Tab || code == Qt::Key_Backtab || code == Qt::Key_F4))
        return true;
    return modifiers == (Qt::ControlModifier | Qt::AltModifier) &&
           (code == Qt::Key_Delete || code == Qt::Key_Backspace);
}

// One key in Qt's portable text, in any letter case and modifier order; nothing for anything
// else (several keys, unknown words, a modifier alone).
std::optional<QKeyCombination> Parse(const QString& text) {
    // A sequence can hold several keys: "Ctrl+K, Ctrl+C" parses to two and is rejected by the
    // count.
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1 || IsNone(sequence[0]))
        return std::nullopt;
    return sequence[0];
}

QString PortableText(QKeyCombination key) {
    return IsNone(key) ? QString() : QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

QList<KeyChoices::Slot> KeyChoices::SlotsOf(const std::vector<ActionRow>& rows) {
    // A row with two keys gives two slots with the same action id. Each slot holds the address of
    // its key's setting, not a copy, so that setting must outlive the slot.
    QList<Slot> slots;
    for (const ActionRow& row : rows)
        for (const ActionKey& key : row.keys)
            slots.append({row.id, &key.setting,
                          key.caption ? QCoreApplication::translate("ActionTable", key.caption)
                                      : ActionRows::Caption(row),
                          key.virtualKey});
    return slots;
}

const QList<KeyChoices::Slot>& KeyChoices::Slots() {
    // Built on the first call and kept, so the captions stay in the language that was active then.
    static const QList<Slot> slots = SlotsOf(ActionRows::All());
    return slots;
}

QList<const SettingsSchema::Row*> KeyChoices::SettingsRows() {
    QList<const SettingsSchema::Row*> rows;
    for (const Slot& slot : Slots())
        rows.append(slot.setting);
    return rows;
}

QList<KeyChoices::Choice> KeyChoices::Defaults() {
    QList<Choice> choices;
    // A default text that is empty or does not parse becomes no key, which keeps the list as long
    // as Slots().
    for (const Slot& slot : Slots())
        choices.append({Parse(slot.setting->defaultText.toString()).value_or(QKeyCombination()),
                        QString()});
    return choices;
}

QList<KeyChoices::Choice> KeyChoices::Load() {
    QList<Choice> choices;
    for (qsizetype slot = 0; slot < Slots().size(); ++slot) {
        const QString text = SettingsSchema::Text(*Slots()[slot].setting).trimmed();
        if (text.isEmpty()) {
            // The empty entry keeps later choices at the index of their slot.
            choices.append(Choice{});
            continue;
        }
        const std::optional<QKeyCombination> key = Parse(text);
        // Refusal sees only the choices read so far, so the earlier slot wins: if slots 0 and 3
        // both store F9, slot 0 keeps it and slot 3 gets the problem text.
        QString problem =
            key ? Refusal(*key, int(slot), choices) : tr("\"%1\" is not a key.").arg(text.left(40));
        choices.append(problem.isEmpty() ? Choice{*key, QString()} : Choice{{}, problem});
    }
    return choices;
}

void KeyChoices::Store(const QList<Choice>& choices, SettingsSchema::Batch& batch) {
    // Stops at the shorter list; slots beyond the end of choices are not added to the batch.
    for (qsizetype slot = 0; slot < Slots().size() && slot < choices.size(); ++slot)
        batch.Set(*Slots()[slot].setting, PortableText(choices[slot].key));
}

QString KeyChoices::Refusal(QKeyCombination key, int slot, const QList<Choice>& choices) {
    // No key is accepted for every slot, so several slots can be empty without counting as
    // duplicates.
    if (IsNone(key))
        return {};
    const QString name = Text(key);
    if (!WinHook::CanCatch(key))
        return tr("%1 cannot be used as a key that works in every program.").arg(name);
    if (!(key.keyboardModifiers() & CommandModifiers) && !IsCommandKey(key.key()))
        return tr("%1 is needed for typing in other programs. Choose it with Ctrl, Alt or the "
                  "logo key, or choose a function key.")
            .arg(name);
    if (IsCommonShortcut(key))
        return tr("%1 is a shortcut that other programs and the desktop need (copy, paste, "
                  "undo, switching windows...). Choose another key.")
            .arg(name);
    // Skipping slot itself lets a key be chosen again where it already is. An index into choices
    // is used on Slots() here, so choices must not be the longer list.
    for (qsizetype other = 0; other < choices.size(); ++other)
        if (other != slot && choices[other].key == key)
            return tr("%1 is already the key for %2.").arg(name, Slots()[other].caption);
    return {};
}

QString KeyChoices::Text(QKeyCombination key) {
    return IsNone(key) ? tr("(none)") : QKeySequence(key).toString(QKeySequence::NativeText);
}

KeyChoices::Grabs KeyChoices::GrabsOf(const QList<Choice>& choices) {
    Grabs grabs;
    for (qsizetype slot = 0; slot < Slots().size() && slot < choices.size(); ++slot) {
        const Slot& table = Slots()[slot];
        const QKeyCombination key = choices[slot].key;
        if (IsNone(key))
            continue;
        // A bare code carries no action, and HotkeyDispatch::ActionFor gives VK_F9 Beginning
        // whichever slot holds it. F9 moved to another slot therefore goes into chosen, together
        // with that slot's action.
        if (table.virtualKey && key == WinHook::KeyOf(table.virtualKey))
            grabs.virtualKeys.append(table.virtualKey);
        else
            grabs.chosen.append({key, table.action});
    }
    return grabs;
}

QString KeyChoices::KeyTextOf(const QString& action, const QList<Choice>& choices) {
    // If an action has two slots and the first is cleared, the second slot's key is shown.
    for (qsizetype slot = 0; slot < Slots().size() && slot < choices.size(); ++slot)
        if (Slots()[slot].action == action && !IsNone(choices[slot].key))
            return Text(choices[slot].key);
    return {};
}
