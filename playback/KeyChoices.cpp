#include "KeyChoices.h"

#include "ActionTable.h"
#include "HotkeyDispatch.h"
#include "VirtualKeys.h"
#include "WinHook.h"

#include <QKeySequence>

namespace {

constexpr Qt::KeyboardModifiers CommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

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
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key code = key.key();
    if (code == Qt::Key_Meta || code == Qt::Key_Super_L || code == Qt::Key_Super_R)
        return true;
    static const QList<Qt::Key> editing{Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y,
                                        Qt::Key_A, Qt::Key_S, Qt::Key_F, Qt::Key_P, Qt::Key_N,
                                        Qt::Key_O, Qt::Key_W, Qt::Key_Q, Qt::Key_T};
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
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1 || IsNone(sequence[0]))
        return std::nullopt;
    return sequence[0];
}

// A slot of the newer actions: no key at first, named as the action table names the action.
KeyChoices::Slot Capability(const QString& action, const SettingsSchema::CheckedKey& setting) {
    return {action, &setting, ActionTable::Caption(action)};
}

QString PortableText(QKeyCombination key) {
    return IsNone(key) ? QString() : QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

const QList<KeyChoices::Slot>& KeyChoices::Slots() {
    using HotkeyDispatch::ActionFor;
    using namespace VirtualKeys;
    static const QList<Slot> slots = {
        {ActionFor(VK_PAUSE), &SettingsSchema::KeyPlayPause, tr("Play/Pause"), VK_PAUSE},
        {ActionFor(VK_F7), &SettingsSchema::KeyPlayPause2, tr("Play/Pause (second key)"), VK_F7},
        {ActionFor(VK_F9), &SettingsSchema::KeyGoToBeginning, tr("Go to Beginning"), VK_F9},
        {ActionFor(VK_F10), &SettingsSchema::KeyRewind, tr("Rewind"), VK_F10},
        {ActionFor(VK_F11), &SettingsSchema::KeyFastForward, tr("Fast Forward"), VK_F11},
        {ActionFor(VK_F12), &SettingsSchema::KeyGoToEnd, tr("Go to End"), VK_F12},
        {ActionTable::CopyTimestamp, &SettingsSchema::KeyCopyTimestamp, tr("Copy Timestamp")},
        {ActionTable::GotoTimestamp, &SettingsSchema::KeyGoToTimestamp, tr("Go to Timestamp")},
        {ActionTable::Faster, &SettingsSchema::KeyIncreasePlayrate, tr("Increase Playrate")},
        {ActionTable::Slower, &SettingsSchema::KeyDecreasePlayrate, tr("Decrease Playrate")},
        Capability(ActionTable::GoToTime, SettingsSchema::KeyGoToTime),
        Capability(ActionTable::LoopLast, SettingsSchema::KeyLoopLast),
        Capability(ActionTable::MarkA, SettingsSchema::KeyMarkA),
        Capability(ActionTable::MarkB, SettingsSchema::KeyMarkB),
        Capability(ActionTable::LoopOff, SettingsSchema::KeyLoopOff),
        Capability(ActionTable::NextPhrase, SettingsSchema::KeyNextPhrase),
        Capability(ActionTable::PreviousPhrase, SettingsSchema::KeyPreviousPhrase),
        Capability(ActionTable::SpeechBand, SettingsSchema::KeySpeechBand),
        Capability(ActionTable::NoiseReduction, SettingsSchema::KeyNoiseReduction),
        Capability(ActionTable::LevelVoices, SettingsSchema::KeyLevelVoices),
        Capability(ActionTable::VolumeBoost, SettingsSchema::KeyVolumeBoost),
        Capability(ActionTable::ChannelBoth, SettingsSchema::KeyChannelBoth),
        Capability(ActionTable::ChannelLeft, SettingsSchema::KeyChannelLeft),
        Capability(ActionTable::ChannelRight, SettingsSchema::KeyChannelRight),
        Capability(ActionTable::ChannelMono, SettingsSchema::KeyChannelMono),
        Capability(ActionTable::SkipPauses, SettingsSchema::KeySkipPauses),
        Capability(ActionTable::ShowList, SettingsSchema::KeyShowList),
        Capability(ActionTable::MarkDone, SettingsSchema::KeyMarkDone),
        Capability(ActionTable::MarkDoneNext, SettingsSchema::KeyMarkDoneNext),
        Capability(ActionTable::NextDictation, SettingsSchema::KeyNextDictation),
    };
    return slots;
}

QList<KeyChoices::Choice> KeyChoices::Defaults() {
    QList<Choice> choices;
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
            choices.append(Choice{});
            continue;
        }
        const std::optional<QKeyCombination> key = Parse(text);
        QString problem =
            key ? Refusal(*key, int(slot), choices) : tr("\"%1\" is not a key.").arg(text.left(40));
        choices.append(problem.isEmpty() ? Choice{*key, QString()} : Choice{{}, problem});
    }
    return choices;
}

void KeyChoices::Store(const QList<Choice>& choices, SettingsSchema::Batch& batch) {
    for (qsizetype slot = 0; slot < Slots().size() && slot < choices.size(); ++slot)
        batch.Set(*Slots()[slot].setting, PortableText(choices[slot].key));
}

QString KeyChoices::Refusal(QKeyCombination key, int slot, const QList<Choice>& choices) {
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
        if (table.virtualKey && key == WinHook::KeyOf(table.virtualKey))
            grabs.virtualKeys.append(table.virtualKey);
        else
            grabs.chosen.append({key, table.action});
    }
    return grabs;
}
