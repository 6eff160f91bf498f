#pragma once

#include "SettingsSchema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

// The dictation list's settings (the rows below: Dictation Folders, Recorder Folders, Dictation
// Done Folder, and the list window's) as the list uses them. Lists are kept one item a line. GUI
// thread, or any thread with a settings store of its own.
namespace DictationSettings {

// The dictation list: the folders it watches and the names of a recorder's dictation folders,
// one a line (the functions below read the lists); the folder dictations marked done move to
// (none: they stay); the list window's place and size (saveGeometry, Base64); the column the
// list is sorted by (one of DictationModel's column names) and in which direction; the columns'
// widths in pixels, comma-separated in column order (anything else: widths fitting the texts).
inline constexpr SettingsSchema::TextKey DictationFolders{u"Dictation Folders", u""};
inline constexpr SettingsSchema::TextKey RecorderFolders{u"Recorder Folders", u"DICT\nRECORDER\nVOICE"};
inline constexpr SettingsSchema::PathKey DictationDoneFolder{u"Dictation Done Folder"};
inline constexpr SettingsSchema::TextKey DictationListGeometry{u"Dictation List Geometry", u""};
inline constexpr SettingsSchema::ListedKey DictationListSort{u"Dictation List Sort", u"priority", u"priority"};
inline constexpr SettingsSchema::ListedKey DictationListSortOrder{u"Dictation List Sort Order", u"ascending",
                                                  u"ascending"};
inline constexpr SettingsSchema::TextKey DictationListColumns{u"Dictation List Columns", u""};
// The name other typists of a shared folder see on this typist's claims; empty: user@host.
inline constexpr SettingsSchema::TextKey TypistName{u"Typist Name", u""};

// Joins the program's list of every setting.
inline constexpr const SettingsSchema::Row* Rows[] = {
    &DictationFolders,
    &RecorderFolders,
    &DictationDoneFolder,
    &DictationListGeometry,
    &DictationListSort,
    &DictationListSortOrder,
    &DictationListColumns,
    &TypistName,
};

// The folders watched for dictations: absolute paths, each once, in the typist's order; blank
// lines and relative paths count as none.
QStringList Folders();
// Stores the folders; false when the settings file cannot be written.
bool SaveFolders(const QStringList& folders);
// The names of a recorder's dictation folders (DICT, RECORDER, VOICE at first), matched in any
// letter case.
QStringList RecorderFolderNames();
// Where dictations marked done move to; empty: they stay where they are.
QString DoneFolder();
// Stores an absolute folder, or empty for none; false when the settings file cannot be written.
bool SaveDoneFolder(const QString& folder);

// The typist's sort of the list: a DictationModel::Column and its direction; urgent first, then
// the oldest (the priority column, ascending) until the typist chooses another.
struct Sort {
    int column;
    Qt::SortOrder order;
};
Sort ListSort();
// sort.column must be a DictationModel::Column. False when the settings file cannot be written.
bool SaveListSort(Sort sort);

// The list window's kept place and size (QWidget::saveGeometry); empty when none is kept.
QByteArray WindowGeometry();
// The kept width of each column in column order (of those before Flags, for widths kept before
// that column was added); empty when none is kept or the text kept is not one width (whole
// pixels, 8 to 4000) per column.
QList<int> ColumnWidths();
// Stores the window's place and size and its columns' widths in one write; false when the
// settings file cannot be written.
bool SaveWindow(const QByteArray& geometry, const QList<int>& columnWidths);

// The Typist Name setting on one line, at most MaxTypistNameLength characters; at first (or
// blank) the login name and the host name, as user@host.
QString Typist();
inline constexpr int MaxTypistNameLength = 80;
// Stores the Typist Name (empty: user@host); false when the settings file cannot be written.
bool SaveTypist(const QString& name);

// A list kept one item a line: its items, without blanks around them, empty ones left out.
QStringList SplitLines(const QString& text);

} // namespace DictationSettings
