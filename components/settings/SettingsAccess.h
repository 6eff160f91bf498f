#pragma once

#include "SettingsSchema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reading and writing the program's settings by their rows (SettingsSchema.h), in the program's
// settings file and group (mod_RegistryAPI). Each thread reads and writes through its own
// QSettings (SettingsStore); the program does so on the GUI thread.
namespace SettingsSchema {

// The value in force: the stored one when the row's rule takes it, the row's default when none
// is stored, and what the row says a text outside its rule counts as otherwise.
qint32 Read(const AmountKey& key);
int Read(const IntegerKey& key);
double Read(const DecimalKey& key);
bool Read(const SwitchKey& key);
QString Read(const TextKey& key);
QString Read(const PathKey& key);
// allowed: the owner's list of texts.
QString Read(const ListedKey& key, const QStringList& allowed);
// accepts: the owner's check of a stored text.
QString Read(const CheckedKey& key, bool (*accepts)(const QString&));

// The stored text as it stands, or the row's default text when none is stored; for owners that
// show or check the text themselves (the typist's amounts as typed, the key table's keys).
QString Text(const Row& key);

// Several settings stored in one write of the file: either all are stored, or (Save returns
// false) none. Each value is written as its row keeps it (a switch as "1" or "0", tenths with
// one decimal, a point whatever the locale).
class Batch {
public:
    // The typist's text, as typed.
    Batch& Set(const AmountKey& key, const QString& amount);
    Batch& Set(const IntegerKey& key, int value);
    Batch& Set(const DecimalKey& key, double value);
    Batch& Set(const SwitchKey& key, bool on);
    Batch& Set(const TextKey& key, const QString& text);
    Batch& Set(const PathKey& key, const QString& path);
    Batch& Set(const ListedKey& key, const QString& value);
    Batch& Set(const CheckedKey& key, const QString& value);

    // Writes the file; false when it could not be written.
    bool Save() const;

private:
    Batch& Add(const Row& key, const QString& text);
    QList<QPair<QString, QString>> values_;
};

} // namespace SettingsSchema
