#pragma once

#include "ActionRows.h"
#include "SettingsAccess.h"

#include <QCoreApplication>
#include <QKeyCombination>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

// The typist's global keys: one key (or none) for each slot of the key table, the slots being the
// keys of the action rows (ActionRows) in their order. The six transport keys keep their slots
// and are the defaults; the newer actions have no key until the typist chooses one. Keys are
// stored as Qt's portable key-sequence text ("Ctrl+Alt+Space"), one setting per slot (the slot's
// `Key ...` row, which holds the default); an empty text means no key, a missing one the default.
class KeyChoices {
    Q_DECLARE_TR_FUNCTIONS(KeyChoices)

public:
    struct Slot {
        QString action;                            // ActionTable id
        const SettingsSchema::CheckedKey* setting; // the row's "Key Rewind"
        QString caption;                           // as the lists of actions name it
        qint32 virtualKey = 0; // the transport key of the slot by default; 0 = none
    };
    // A slot's key as read back: `problem` says why a stored text is not used (and the slot has
    // no key then); empty when the stored text is used or nothing is stored.
    struct Choice {
        QKeyCombination key; // Qt::Key_unknown = no key
        QString problem;

        bool operator==(const Choice& other) const {
            return key == other.key && problem == other.problem;
        }
        bool operator!=(const Choice& other) const { return !(*this == other); }
    };

    // Every slot, in the order of the key table.
    static const QList<Slot>& Slots();
    // The slots of rows, in their order; Slots() is this of every action row.
    static QList<Slot> SlotsOf(const std::vector<ActionRow>& rows);
    // The settings the key table stores, one per slot.
    static QList<const SettingsSchema::Row*> SettingsRows();

    // Reads every slot's key; a text that is not one key the hook can catch, or a key that an
    // earlier slot already has, leaves that slot without a key.
    static QList<Choice> Load();
    // The default key of every slot.
    static QList<Choice> Defaults();
    // Adds the settings that store these keys (one per slot) to batch, to be written together
    // with other settings.
    static void Store(const QList<Choice>& choices, SettingsSchema::Batch& batch);

    // Why key cannot be the key of slot while the other slots have choices; empty when it can.
    // Refused: keys the hook cannot catch, typing and editing keys without Ctrl, Alt or the
    // logo key and the common editing and window shortcuts (Ctrl+C, Alt+Tab, ...: they would
    // stop working in every program), and a key of another slot.
    static QString Refusal(QKeyCombination key, int slot, const QList<Choice>& choices);

    // The key as the typist reads it; "(none)" for no key.
    static QString Text(QKeyCombination key);

    // What the hook is given: the transport keys still on their own slots by their key codes, in
    // slot order, and every other key with the action it runs.
    struct Grabs {
        QList<qint32> virtualKeys;
        QList<QPair<QKeyCombination, QString>> chosen;
    };
    static Grabs GrabsOf(const QList<Choice>& choices);

    // The key chosen for action (its first slot with one) as the typist reads it; empty when it
    // has none.
    static QString KeyTextOf(const QString& action, const QList<Choice>& choices);
};
