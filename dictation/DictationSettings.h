#pragma once

#include <QString>
#include <QStringList>

// The dictation list's settings (SettingsSchema: Dictation Folders, Recorder Folders, Dictation
// Done Folder) as the list uses them. Lists are kept one item a line. GUI thread, or any thread
// with a settings store of its own.
namespace DictationSettings {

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

// A list kept one item a line: its items, without blanks around them, empty ones left out.
QStringList SplitLines(const QString& text);

} // namespace DictationSettings
