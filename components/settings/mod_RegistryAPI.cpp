#include "mod_RegistryAPI.h"

#include "XdgPaths.h"

#include <QRegularExpression>
#include <QSettings>
#include <cmath>
#include <limits>

namespace mod_RegistryAPI {
namespace {

QString StoreFile(const QString& application) {
    return XdgPaths::ConfigHome() + QLatin1Char('/') + application + QStringLiteral(".conf");
}

QString Address(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSettingValue(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue) {
    const QSettings store(StoreFile(application), QSettings::IniFormat);
    const QVariant value = store.value(Address(section, key));
    return value.isValid() ? value.toString() : defaultValue;
}

bool SaveSettingValue(const QString& application, const QString& section, const QString& key,
                      const QString& value) {
    return SaveSettingValues(application, section, {{key, value}});
}

bool SaveSettingValues(const QString& application, const QString& section,
                       const QList<QPair<QString, QString>>& values) {
    // One write of the whole file (QSettings replaces it atomically): all values or none.
    QSettings store(StoreFile(application), QSettings::IniFormat);
    for (const auto& [key, value] : values)
        store.setValue(Address(section, key), value);
    store.sync();
    return store.status() == QSettings::NoError;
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

qint32 ReadAmount(const QString& key) {
    return ToWholeSeconds(GetSettingValue(ApplicationName, SectionName, key, DefaultAmount))
        .value_or(DefaultAmountSeconds);
}

} // namespace mod_RegistryAPI
