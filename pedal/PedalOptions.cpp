/*
 * Moves the pedal options between the settings store and a PedalOptions value. Load reads key by
 * key, while Save gathers the values in one batch and returns that batch's result. Both find a
 * pedal's key through ActionKeys.
 */
#include "PedalOptions.h"

#include "PedalSettings.h"
#include "SettingsAccess.h"

namespace {

// Entry i is the key of actions[i] for reading and writing alike, so a changed order would give
// stored actions to other pedals.
const std::array<const SettingsSchema::ListedKey*, PedalCount>& ActionKeys() {
    static const std::array<const SettingsSchema::ListedKey*, PedalCount> keys{
        &PedalSettings::FootPedalLeft, &PedalSettings::FootPedalMiddle,
        &PedalSettings::FootPedalRight};
    return keys;
}

} // namespace

PedalOptions PedalOptions::Load() {
    PedalOptions options;
    for (std::size_t i = 0; i < options.actions.size(); ++i)
        options.actions[i] = SettingsSchema::Read(*ActionKeys()[i], Actions());
    options.repeatMs = SettingsSchema::Read(PedalSettings::FootPedalRepeat);
    options.backstepSeconds = SettingsSchema::Read(PedalSettings::FootPedalBackstep);
    options.devicePath = SettingsSchema::Read(PedalSettings::FootPedalDevice);
    return options;
}

bool PedalOptions::Save() const {
    SettingsSchema::Batch batch;
    for (std::size_t i = 0; i < actions.size(); ++i)
        batch.Set(*ActionKeys()[i], actions[i]);
    return batch.Set(PedalSettings::FootPedalRepeat, repeatMs)
        .Set(PedalSettings::FootPedalBackstep, backstepSeconds)
        .Set(PedalSettings::FootPedalDevice, devicePath)
        .Save();
}

QStringList PedalOptions::Actions() {
    // The two choices handled by PedalActions itself come first; the table's own ids follow, so a
    // new id there becomes a choice without a change here.
    return QStringList{None, PlayWhileHeld} + ActionTable::Ids();
}
