/*
 * Joins the settings rows of the separate capabilities into one list and finds a row in it by
 * name. The list holds pointers to rows declared elsewhere, so those must last as long as the
 * program uses it.
 */
#include "SettingsRows.h"

#include "DesktopSettings.h"
#include "DictationSettings.h"
#include "KeyChoices.h"
#include "PedalSettings.h"
#include "PlayerSettings.h"
#include "SessionSettings.h"
#include "SoundSettings.h"
#include "VideoSettings.h"
#include "WaveformSettings.h"

namespace SettingsRows {

const QList<const SettingsSchema::Row*>& All() {
    // Built at the first call and kept; later calls return the same list.
    static const QList<const SettingsSchema::Row*> rows = [] {
        QList<const SettingsSchema::Row*> all;
        const auto join = [&all](const auto& group) {
            for (const SettingsSchema::Row* row : group)
                all.append(row);
        };
        join(SettingsSchema::Rows);
        join(PlayerSettings::Rows);
        join(PedalSettings::Rows);
        join(SessionSettings::Rows);
        join(WaveformSettings::Rows);
        join(VideoSettings::Rows);
        join(SoundSettings::Rows);
        join(DesktopSettings::Rows);
        all.append(KeyChoices::SettingsRows());
        join(DictationSettings::Rows);
        return all;
    }();
    return rows;
}

// Goes through the list in order, so of two rows with one name the earlier is found.
const SettingsSchema::Row* Find(QStringView name) {
    for (const SettingsSchema::Row* row : All())
        if (row->name == name)
            return row;
    return nullptr;
}

} // namespace SettingsRows
