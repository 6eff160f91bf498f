#pragma once

#include "SettingsSchema.h"

#include <QList>
#include <QStringView>

// Every setting the program keeps: the rows each capability declares beside its options, joined
// into one list, the key table's `Key ...` rows among them.
namespace SettingsRows {

const QList<const SettingsSchema::Row*>& All();

// The row named name (exact letter case); nullptr for a name that is no setting.
const SettingsSchema::Row* Find(QStringView name);

} // namespace SettingsRows
