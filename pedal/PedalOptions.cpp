#include "PedalOptions.h"

#include "mod_RegistryAPI.h"

#include <QDir>
#include <QLocale>
#include <cmath>

namespace {

const std::array<QString, PedalCount>& ActionKeys() {
    static const std::array<QString, PedalCount> keys{
        PedalOptions::LeftKey, PedalOptions::MiddleKey, PedalOptions::RightKey};
    return keys;
}

QString Stored(const QString& key) {
    using namespace mod_RegistryAPI;
    return GetSettingValue(ApplicationName, SectionName, key, {});
}

} // namespace

PedalOptions PedalOptions::Load() {
    PedalOptions options;
    for (std::size_t i = 0; i < options.actions.size(); ++i)
        if (const QString action = Stored(ActionKeys()[i]).trimmed(); Actions().contains(action))
            options.actions[i] = action;

    bool ok = false;
    const int repeatMs = Stored(RepeatKey).trimmed().toInt(&ok);
    if (ok && repeatMs >= MinRepeatMs && repeatMs <= MaxRepeatMs)
        options.repeatMs = repeatMs;

    const double backstep = QLocale::c().toDouble(Stored(BackstepKey).trimmed(), &ok);
    if (ok && std::isfinite(backstep) && backstep >= 0 && backstep <= MaxBackstepSeconds)
        options.backstepSeconds = backstep;

    // A relative path would depend on the folder the program was started from.
    const QString device = Stored(DeviceKey).trimmed();
    if (QDir::isAbsolutePath(device))
        options.devicePath = device;
    return options;
}

bool PedalOptions::Save() const {
    QList<QPair<QString, QString>> values;
    for (std::size_t i = 0; i < actions.size(); ++i)
        values.append({ActionKeys()[i], actions[i]});
    values.append({RepeatKey, QString::number(repeatMs)});
    values.append({BackstepKey, QLocale::c().toString(backstepSeconds)});
    values.append({DeviceKey, devicePath});
    using namespace mod_RegistryAPI;
    return SaveSettingValues(ApplicationName, SectionName, values);
}

QStringList PedalOptions::Actions() {
    return QStringList{None, PlayWhileHeld} + ActionTable::Ids();
}
