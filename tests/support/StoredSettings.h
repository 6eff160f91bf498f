#pragma once

#include "mod_RegistryAPI.h"

#include <QString>
#include <QTest>

// The program's settings file as a test writes and reads it, a key at a time, in the program's
// own section, as the typist would by hand.
namespace StoredSettings {

// The program's settings kept in the test's own file at path while this lives, for every thread;
// the usual file again afterwards (not an enclosing OwnFile's). Make it before the code under test
// starts threads that read settings, and let it go after they end.
class OwnFile {
public:
    explicit OwnFile(const QString& path) { mod_RegistryAPI::UseSettingsFile(path); }
    ~OwnFile() { mod_RegistryAPI::UseSettingsFile({}); }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
};

inline void Store(const QString& key, const QString& value) {
    QVERIFY(mod_RegistryAPI::SaveSettingValue(mod_RegistryAPI::ApplicationName,
                                              mod_RegistryAPI::SectionName, key, value));
}

// The stored text; empty when the key is missing.
inline QString Stored(const QString& key) {
    return mod_RegistryAPI::GetSettingValue(mod_RegistryAPI::ApplicationName,
                                            mod_RegistryAPI::SectionName, key, {});
}

} // namespace StoredSettings
