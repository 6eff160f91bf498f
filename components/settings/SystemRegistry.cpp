/*
 * Answers look-ups of typed values from a text file named by a setting, with a search for
 * installed programs as second source for one particular value. QueryValue checks the root, then
 * FromFile scans for the key and value and hands the text after the equals sign to Parse, which
 * picks the type. Nothing is cached: each look-up that passes the root check reads the setting and
 * the file again.
 */
#include "SystemRegistry.h"

#include "ReadableFile.h"
#include "SettingsAccess.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QtEndian>

namespace SystemRegistry {
namespace {

const QStringList SystemInfoPrograms = {QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
                                        QStringLiteral("gnome-system-monitor"),
                                        QStringLiteral("mate-system-monitor"),
                                        QStringLiteral("xfce4-taskmanager")};

Value Parse(const QString& text) {
    // A number that does not parse falls through and is kept as a string, prefix included.
    // "dword:0000001a" is 26, stored as the bytes 1A 00 00 00.
    if (text.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const quint32 number = text.mid(6).trimmed().toUInt(&ok, 16);
        if (ok) {
            QByteArray data(4, '\0');
            qToLittleEndian(number, data.data());
            return {DoubleWord, data};
        }
    }
    if (text.startsWith(QStringLiteral("hex:"), Qt::CaseInsensitive)) {
        QByteArray data;
        for (const QString& byte : text.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
            data.append(static_cast<char>(byte.trimmed().toUInt(nullptr, 16)));
        return {Binary, data};
    }
    QString string = text;
    if (string.size() >= 2 && string.startsWith(QLatin1Char('"')) &&
        string.endsWith(QLatin1Char('"')))
        string = string.mid(1, string.size() - 2);
    return {String, string.toUtf8()};
}

std::optional<Value> FromFile(const QString& keyName, const QString& valueName) {
    const QString path = SettingsSchema::Read(SettingsSchema::SystemRegistryFile);
    QFile file;
    if (!ReadableFile::Open(path, file).isEmpty())
        return std::nullopt;
    // True from a matching header to the next header, so a key repeated in several sections is
    // searched in each, and the first match wins.
    bool inKey = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inKey = line.mid(1, line.size() - 2).compare(keyName, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Splits at the first equals sign, so the value itself may contain more.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inKey && equals > 0 &&
            line.left(equals).trimmed().compare(valueName, Qt::CaseInsensitive) == 0)
            return Parse(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

} // namespace

std::optional<Value> QueryValue(const QString& root, const QString& keyName,
                                const QString& valueName) {
    if (root != LocalMachine)
        return std::nullopt;
    // An entry with empty text still counts as found and ends the look-up here.
    if (std::optional<Value> value = FromFile(keyName, valueName))
        return value;
    if (keyName.compare(SystemInfoKey, Qt::CaseInsensitive) != 0 ||
        valueName.compare(SystemInfoValue, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The list's order is the order of preference.
    for (const QString& program : SystemInfoPrograms) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            return Value{String, found.toUtf8()};
    }
    return std::nullopt;
}

} // namespace SystemRegistry
