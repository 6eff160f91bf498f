#include "mod_RegistryAPI.h"

#include "SettingsAccess.h"
#include "SettingsStore.h"
#include "XdgPaths.h"

#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace mod_RegistryAPI {
namespace {

// The file named by UseSettingsFile; empty for the usual one. Guarded because workers read
// settings while the GUI thread may name the file.
struct NamedFile {
    QMutex mutex;
    QString path;
};

NamedFile& Named() {
    static NamedFile named;
    return named;
}

QString StoreFile(const QString& application) {
    if (application == ApplicationName) {
        NamedFile& named = Named();
        const QMutexLocker lock(&named.mutex);
        if (!named.path.isEmpty())
            return named.path;
    }
    return XdgPaths::ConfigHome() + QLatin1Char('/') + application + QStringLiteral(".conf");
}

QString Address(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

void UseSettingsFile(const QString& path) {
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    NamedFile& named = Named();
    const QMutexLocker lock(&named.mutex);
    named.path = absolute;
}

QString GetSettingValue(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue) {
    return SettingsStore::Value(StoreFile(application), Address(section, key))
        .value_or(defaultValue);
}

bool SaveSettingValue(const QString& application, const QString& section, const QString& key,
                      const QString& value) {
    return SaveSettingValues(application, section, {{key, value}});
}

bool SaveSettingValues(const QString& application, const QString& section,
                       const QList<QPair<QString, QString>>& values) {
    QList<QPair<QString, QString>> addressed;
    for (const auto& [key, value] : values)
        addressed.append({Address(section, key), value});
    return SettingsStore::Write(StoreFile(application), addressed);
}

std::optional<qint32> ToWholeSeconds(const QString& text) {
    // Digits with at most one point: no sign, no exponent, no words such as "inf".
    static const QRegularExpression plainNumber(
        QStringLiteral("\\A\\s*([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*\\z"));
    if (!plainNumber.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double whole = std::nearbyint(number);
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(whole);
}

} // namespace mod_RegistryAPI
