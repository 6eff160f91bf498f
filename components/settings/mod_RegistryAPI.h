#pragma once

#include "SettingsSchema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The per-user settings store: text values addressed by application, section and key, kept in
// the INI file $XDG_CONFIG_HOME/<application>.conf (the program's own in the file named by
// UseSettingsFile, when one is) with one group per section, read and written through
// SettingsStore. The program's own keys are the rows of SettingsSchema.h; SettingsAccess.h reads
// and writes them by their types. Any thread may read and write.
namespace mod_RegistryAPI {

inline const QString ApplicationName = QStringLiteral("Corvane Software");
inline const QString SectionName = QStringLiteral("Auralis2000");

// The typist's two amounts, whole seconds from 0 within the 32-bit range.
inline const QString FastForwardKey = SettingsSchema::FastForward.name.toString();
inline const QString RewindKey = SettingsSchema::Rewind.name.toString();
inline constexpr qint32 DefaultAmountSeconds = SettingsSchema::FastForward.defaultSeconds;
inline const QString DefaultAmount = QString::number(DefaultAmountSeconds);

// Keeps the program's settings (those of ApplicationName) in the INI file at path from now on, for
// every thread, in place of $XDG_CONFIG_HOME/Corvane Software.conf; an empty path goes back to
// that file, a relative one is taken from the current folder at this call. The file is not
// touched here: one that cannot be read reads as nothing stored, a failed write is reported by
// the save. Name it before any other thread reads settings (at start; in a test, before the code
// under test starts its workers): naming it later is safe, but a thread reading or writing
// meanwhile may still be using the earlier file.
void UseSettingsFile(const QString& path);

// The stored text, or defaultValue when nothing is stored under that address.
QString GetSettingValue(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue);

// Stores the text and writes the file at once; false when it could not be written.
bool SaveSettingValue(const QString& application, const QString& section, const QString& key,
                      const QString& value);

// Stores all the texts in one write of the file: afterwards either all are stored or, when false
// is returned, none.
bool SaveSettingValues(const QString& application, const QString& section,
                       const QList<QPair<QString, QString>>& values);

// A stored amount as whole seconds, rounded to the nearest with halves to the even one ("2.5" -> 2,
// "3.5" -> 4); nothing for a text that is not digits with at most one point (blanks around
// allowed), so nothing for an empty text, a sign, an exponent or words, nor past 2147483647.
std::optional<qint32> ToWholeSeconds(const QString& text);

} // namespace mod_RegistryAPI
