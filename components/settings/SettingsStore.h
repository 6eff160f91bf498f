#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The settings files of this program, read and written through one QSettings per thread and
// file. Every read first looks whether the file changed on disk since it was last read (another
// copy of the program, a hand edit, a test removing it) and reads it again if so; a different
// file (XDG_CONFIG_HOME changed, another file named by mod_RegistryAPI::UseSettingsFile) gets a
// new QSettings. Addresses are "group/key".
namespace SettingsStore {

// The stored text at address in the INI file at path; nothing when none is stored there or the
// file cannot be read.
std::optional<QString> Value(const QString& path, const QString& address);

// Stores every text in one write of the file (written whole to a temporary file and renamed
// over it): true when all are stored; false when the file could not be written, and then none
// is stored, neither on disk nor in what Value answers.
bool Write(const QString& path, const QList<QPair<QString, QString>>& values);

} // namespace SettingsStore
