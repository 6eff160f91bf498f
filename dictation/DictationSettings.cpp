#include "DictationSettings.h"

#include "SettingsAccess.h"

#include <QDir>

namespace DictationSettings {

QStringList SplitLines(const QString& text) {
    QStringList items;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString item = line.trimmed();
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
    }
    return items;
}

QStringList Folders() {
    QStringList folders;
    for (const QString& item : SplitLines(SettingsSchema::Read(SettingsSchema::DictationFolders)))
        if (QDir::isAbsolutePath(item))
            folders.append(QDir::cleanPath(item));
    folders.removeDuplicates();
    return folders;
}

bool SaveFolders(const QStringList& folders) {
    return SettingsSchema::Batch()
        .Set(SettingsSchema::DictationFolders, folders.join(QLatin1Char('\n')))
        .Save();
}

QStringList RecorderFolderNames() {
    return SplitLines(SettingsSchema::Read(SettingsSchema::RecorderFolders));
}

QString DoneFolder() {
    return SettingsSchema::Read(SettingsSchema::DictationDoneFolder);
}

} // namespace DictationSettings
