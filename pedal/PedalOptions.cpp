#include "PedalOptions.h"

#include "SettingsAccess.h"

namespace {

const std::array<const SettingsSchema::ListedKey*, PedalCount>& ActionKeys() {
    static const std::array<const SettingsSchema::ListedKey*, PedalCount> keys{
        &SettingsSchema::FootPedalLeft, &SettingsSchema::FootPedalMiddle,
        &SettingsSchema::FootPedalRight};
    return keys;
}

} // namespace

PedalOptions PedalOptions::Load() {
    PedalOptions options;
    for (std::size_t i = 0; i < options.actions.size(); ++i)
        options.actions[i] = SettingsSchema::Read(*ActionKeys()[i], Actions());
    options.repeatMs = SettingsSchema::Read(SettingsSchema::FootPedalRepeat);
    options.backstepSeconds = SettingsSchema::Read(SettingsSchema::FootPedalBackstep);
    options.devicePath = SettingsSchema::Read(SettingsSchema::FootPedalDevice);
    return options;
}

bool PedalOptions::Save() const {
    SettingsSchema::Batch batch;
    for (std::size_t i = 0; i < actions.size(); ++i)
        batch.Set(*ActionKeys()[i], actions[i]);
    return batch.Set(SettingsSchema::FootPedalRepeat, repeatMs)
        .Set(SettingsSchema::FootPedalBackstep, backstepSeconds)
        .Set(SettingsSchema::FootPedalDevice, devicePath)
        .Save();
}

QStringList PedalOptions::Actions() {
    return QStringList{None, PlayWhileHeld} + ActionTable::Ids();
}
