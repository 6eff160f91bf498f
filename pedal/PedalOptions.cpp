#include "PedalOptions.h"

#include "ActionTable.h"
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
        if (const std::optional<Action> action = ActionFromId(Stored(ActionKeys()[i])))
            options.actions[i] = *action;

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
        values.append({ActionKeys()[i], ActionId(actions[i])});
    values.append({RepeatKey, QString::number(repeatMs)});
    values.append({BackstepKey, QLocale::c().toString(backstepSeconds)});
    values.append({DeviceKey, devicePath});
    using namespace mod_RegistryAPI;
    return SaveSettingValues(ApplicationName, SectionName, values);
}

QList<PedalOptions::Action> PedalOptions::Actions() {
    return {Action::None,   Action::PlayWhileHeld, Action::PlayPause,
            Action::Rewind, Action::FastForward,   Action::Beginning};
}

QString PedalOptions::ActionId(Action action) {
    switch (action) {
    case Action::None:
        return QStringLiteral("none");
    case Action::PlayWhileHeld:
        return QStringLiteral("play-while-held");
    case Action::PlayPause:
        return ActionTable::PlayPause;
    case Action::Rewind:
        return ActionTable::Rewind;
    case Action::FastForward:
        return ActionTable::FastForward;
    case Action::Beginning:
        return ActionTable::Beginning;
    }
    return {};
}

std::optional<PedalOptions::Action> PedalOptions::ActionFromId(const QString& id) {
    for (Action action : Actions())
        if (ActionId(action) == id.trimmed())
            return action;
    return std::nullopt;
}
