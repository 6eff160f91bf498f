/*
 * Turns the dictation list's stored texts into typed values and back. Folders, column widths and
 * the typist's name are checked or cleaned on reading, since the stored text may hold anything,
 * and each save puts its values in one Batch and returns the result of its Save. The sort column
 * and direction are stored as words, which two name tables tie to numbers by position. No setting
 * is kept here between calls: each read asks SettingsSchema again.
 */
#include "DictationSettings.h"

#include "DictationModel.h"
#include "SettingsAccess.h"

#include <QDir>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>
#include <algorithm>

namespace DictationSettings {

namespace {

// By DictationModel::Column, as the Dictation List Sort setting names the columns.
const QStringList& ColumnNames() {
    // The position found here becomes Sort::column, so moving a name would make a stored word sort
    // by another column.
    static const QStringList names{QStringLiteral("name"),     QStringLiteral("length"),
                                   QStringLiteral("progress"), QStringLiteral("priority"),
                                   QStringLiteral("received"), QStringLiteral("status"),
                                   QStringLiteral("folder"),   QStringLiteral("note"),
                                   QStringLiteral("flags")};
    return names;
}

// ListSort and SaveListSort both count on ascending at 0 and descending at 1.
const QStringList& OrderNames() {
    static const QStringList names{QStringLiteral("ascending"), QStringLiteral("descending")};
    return names;
}

constexpr int MinColumnWidth = 8;
constexpr int MaxColumnWidth = 4000;

} // namespace

QStringList SplitLines(const QString& text) {
    QStringList items;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString item = line.trimmed();
        // Compared after trimming and with letter case, the first one keeping its place: the lines
        // "DICT", "", "VOICE", "DICT " give DICT, VOICE.
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
    }
    return items;
}

QStringList Folders() {
    QStringList folders;
    for (const QString& item : SplitLines(SettingsSchema::Read(DictationSettings::DictationFolders)))
        if (QDir::isAbsolutePath(item))
            folders.append(QDir::cleanPath(item));
    // Needed although SplitLines drops repeats: /a/b/ and /a/./b differ there, but cleanPath makes
    // both /a/b.
    folders.removeDuplicates();
    return folders;
}

bool SaveFolders(const QStringList& folders) {
    return SettingsSchema::Batch()
        .Set(DictationSettings::DictationFolders, folders.join(QLatin1Char('\n')))
        .Save();
}

QString Typist() {
    const QString name = SettingsSchema::Read(DictationSettings::TypistName).simplified();
    if (!name.isEmpty())
        return name.left(MaxTypistNameLength);
    // USER comes first, then the account of the real user id; with neither, the name is just @ and
    // the host. The cut comes after joining, so a long name loses the end of its host.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        if (const passwd* account = getpwuid(getuid()))
            user = QString::fromLocal8Bit(account->pw_name);
    const QString typist = user + QLatin1Char('@') + QSysInfo::machineHostName();
    return typist.left(MaxTypistNameLength);
}

bool SaveTypist(const QString& name) {
    // A name of blanks only becomes empty here, which Typist reads as none set.
    return SettingsSchema::Batch()
        .Set(DictationSettings::TypistName, name.simplified().left(MaxTypistNameLength))
        .Save();
}

QStringList RecorderFolderNames() {
    return SplitLines(SettingsSchema::Read(DictationSettings::RecorderFolders));
}

QString DoneFolder() {
    return SettingsSchema::Read(DictationSettings::DictationDoneFolder);
}

bool SaveDoneFolder(const QString& folder) {
    return SettingsSchema::Batch().Set(DictationSettings::DictationDoneFolder, folder).Save();
}

Sort ListSort() {
    // A change in the number of columns stops the build here until ColumnNames is brought in line.
    static_assert(DictationModel::ColumnCount == 9, "every column has its name in ColumnNames");
    return {int(ColumnNames().indexOf(
                SettingsSchema::Read(DictationSettings::DictationListSort, ColumnNames()))),
            SettingsSchema::Read(DictationSettings::DictationListSortOrder, OrderNames()) ==
                    OrderNames().at(1)
                ? Qt::DescendingOrder
                : Qt::AscendingOrder};
}

bool SaveListSort(Sort sort) {
    // The column must be 0 to 8, as at() does not accept an index outside the table.
    return SettingsSchema::Batch()
        .Set(DictationSettings::DictationListSort, ColumnNames().at(sort.column))
        .Set(DictationSettings::DictationListSortOrder,
             OrderNames().at(sort.order == Qt::DescendingOrder ? 1 : 0))
        .Save();
}

QByteArray WindowGeometry() {
    return QByteArray::fromBase64(
        SettingsSchema::Read(DictationSettings::DictationListGeometry).toLatin1());
}

QList<int> ColumnWidths() {
    // An empty text splits into one empty item and so fails the count below.
    const QStringList texts =
        SettingsSchema::Read(DictationSettings::DictationListColumns).split(QLatin1Char(','));
    // Widths kept before the Flags column was added size the columns before it.
    if (texts.size() != DictationModel::ColumnCount && texts.size() != DictationModel::Flags)
        return {};
    QList<int> widths;
    for (const QString& text : texts) {
        bool number = false;
        const int width = text.trimmed().toInt(&number);
        // One bad width rejects them all, so the caller gets either a full set or nothing.
        if (!number || width < MinColumnWidth || width > MaxColumnWidth)
            return {};
        widths.append(width);
    }
    return widths;
}

bool SaveWindow(const QByteArray& geometry, const QList<int>& columnWidths) {
    QStringList widths;
    // Clamped to what ColumnWidths accepts, since one width outside would void the whole list at
    // the next reading: 0 is stored as 8, 5000 as 4000.
    for (const int width : columnWidths)
        widths.append(QString::number(std::clamp(width, MinColumnWidth, MaxColumnWidth)));
    return SettingsSchema::Batch()
        .Set(DictationSettings::DictationListGeometry, QString::fromLatin1(geometry.toBase64()))
        .Set(DictationSettings::DictationListColumns, widths.join(QLatin1Char(',')))
        .Save();
}

} // namespace DictationSettings
