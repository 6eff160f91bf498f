/*
 * Collects the dictation folders of the mounted volumes into one list and hands it whole to the
 * FolderSource. A change of the watched directory and a change of the mount table both lead to
 * Rescan, which starts from scratch each time and so needs no record of which volume came or went.
 */
#include "RecorderSource.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <utility>

RecorderSource::RecorderSource(QString mediaFolder, QStringList folderNames, QObject* parent)
    : QObject(parent), mediaFolder_(std::move(mediaFolder)), folderNames_(std::move(folderNames)),
      files_(true) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &RecorderSource::Rescan);
    mounts_.setFileName(QStringLiteral("/proc/self/mounts"));
    // The notifier polls the handle of mounts_, so the file stays open as a member; if it cannot
    // be opened, the folder watcher alone triggers rescans.
    if (mounts_.open(QIODevice::ReadOnly)) {
        auto* notifier = new QSocketNotifier(mounts_.handle(), QSocketNotifier::Exception, this);
        connect(notifier, &QSocketNotifier::activated, this, &RecorderSource::Rescan);
    }
}

QString RecorderSource::DefaultMediaFolder() {
    const QString user = qEnvironmentVariable("USER");
    const QString udisks = QStringLiteral("/run/media/") + user;
    return QFileInfo(udisks).isDir() ? udisks : QStringLiteral("/media/") + user;
}

void RecorderSource::Rescan() {
    const QString watched =
        QFileInfo(mediaFolder_).isDir() ? mediaFolder_ : QFileInfo(mediaFolder_).absolutePath();
    // The watch moves as the media folder appears or goes: while /media/$USER is missing, /media
    // is watched.
    if (!watcher_.directories().contains(watched)) {
        if (!watcher_.directories().isEmpty())
            watcher_.removePaths(watcher_.directories());
        watcher_.addPath(watched);
    }
    QStringList folders;
    const QDir media(mediaFolder_);
    for (const QFileInfo& volume : media.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& folder :
             QDir(volume.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (folderNames_.contains(folder.fileName(), Qt::CaseInsensitive))
                folders.append(folder.filePath());
    files_.SetFolders(folders);
}
