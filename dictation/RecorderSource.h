#pragma once

#include "FolderSource.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

// Removable recorders as the desktop mounts them: each folder in the media folder (where udisks2
// mounts volumes for the user) is a volume, and its sub-folders named like a recorder's
// dictation folders (in any letter case) are listed through a FolderSource of recorder entries.
// Volumes mounted and unmounted are followed through the system's mount table (a mount point is
// often made before the volume is mounted on it) and through the media folder, or its parent
// while it does not exist yet. GUI thread.
class RecorderSource : public QObject {
    Q_OBJECT

public:
    // mediaFolder: the folder holding the mounted volumes; folderNames: the dictation folders'
    // names. Nothing is listed before the first Rescan().
    RecorderSource(QString mediaFolder, QStringList folderNames, QObject* parent = nullptr);

    // /run/media/$USER where that exists (udisks2's place), otherwise /media/$USER.
    static QString DefaultMediaFolder();

    FolderSource& Files() { return files_; }
    // Looks at the mounted volumes (again), as a change in the media folder does.
    void Rescan();

private:
    QString mediaFolder_;
    QStringList folderNames_;
    QFileSystemWatcher watcher_;
    // /proc/self/mounts: signals a change of the mount table as an exceptional condition.
    QFile mounts_;
    FolderSource files_;
};
