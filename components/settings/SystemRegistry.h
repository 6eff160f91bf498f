#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A read-only stand-in for the system registry's local-machine keys. The values live in a text
// file, one section per key and one line per value:
//
//   [SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   PATH=/usr/bin/hardinfo
//   Count=dword:0000001a
//
// A plain value is a string; "dword:" and eight hex digits a 32-bit number; "hex:" and
// comma-separated bytes binary data. The file's path is the setting
// SettingsSchema::SystemRegistryFile ("System Registry File", by default
// /etc/auralis2000/registry.ini). Nothing here ever writes.
namespace SystemRegistry {

inline const QString LocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE");

// The System Information program's key and value; when the file does not name the program, the
// first of a few known system-information programs found on the PATH stands in for it.
inline const QString SystemInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString SystemInfoValue = QStringLiteral("PATH");

// Value types as the registry numbers them.
enum Type : int { String = 1, Binary = 3, DoubleWord = 4 };

struct Value {
    Type type = String;
    QByteArray data;  // UTF-8 text, the number's 4 little-endian bytes, or the binary bytes
};

// The value, or nothing when the root is not the local machine, or the file, key or value is
// missing or unreadable. Key names match in any letter case.
std::optional<Value> QueryValue(const QString& root, const QString& keyName,
                                const QString& valueName);

} // namespace SystemRegistry
