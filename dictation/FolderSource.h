#pragma once

#include "DictationEntry.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

class QTimer;

// The dictation files of a set of folders, kept up to date as files arrive, change, are renamed
// and go (inotify through QFileSystemWatcher on the folders). A file is listed only once it has
// stopped changing: one whose size and time stay the same from one settle check to the next, or
// whose time of last change lies a settle interval in the past when it is found, by the clock of
// the folder's own file system (files already there at start-up list at once; so do entries that
// are no readable file). A folder that cannot be read or vanishes is reported and its files
// unlisted; it is tried again at every settle check until it can be read. A folder on a network
// file system (NFS, SMB, sshfs), where inotify hears nothing of other machines' changes, is also
// polled every PollMs: its time first, read again when that has changed (and at a few polls after,
// as its names may show later). GUI thread.
class FolderSource : public QObject {
    Q_OBJECT

public:
    static constexpr int SettleMs = 2000;
    // Changes reported within this time are read in one scan (a copy of many files reports one
    // change per file).
    static constexpr int GatherMs = 100;
    static constexpr int PollMs = 3000;
    // After a folder's time has changed, it is read at this many polls more: a network file
    // system shows a folder's new time before its new names (sshfs keeps names up to 20 s, NFS
    // up to 30 s or more), and its times may be whole seconds.
    static constexpr int RereadPolls = 12;

    // fromRecorder marks the entries of this source.
    explicit FolderSource(bool fromRecorder = false, QObject* parent = nullptr);

    // Watches these folders (paths as FileNames decodes them) in place of the earlier ones:
    // the files of folders left out are unlisted, those of new folders are listed.
    void SetFolders(const QStringList& folders);
    QStringList Folders() const { return folders_; }

    // The settle timer's work, callable by hand: lists the files unchanged since the last check,
    // and reads again the folders that could not be read.
    void CheckSettled();
    // Files seen, not yet listed.
    int Settling() const { return int(settling_.size()); }
    // Reads a folder again now, as a change reported in it does.
    void Rescan(const QString& folder);
    // The poll timer's work, callable by hand: reads again each network folder whose time has
    // changed.
    void PollNetworkFolders();
    // The folders being polled.
    QStringList Polled() const { return polled_.keys(); }

Q_SIGNALS:
    // Settled files that are new, or have changed (size, time, whether they can be read): a
    // scan's or a check's at once.
    void Listed(const QList<DictationEntry>& entries);
    void Unlisted(const QString& path);
    // The folder cannot be read (text says why, for the typist), or can again (text empty).
    void FolderProblem(const QString& folder, const QString& text);

private:
    void Forget(const QString& folder);
    // Whether a file found now is to be listed now. now: the time in ms since the epoch by the
    // clock of the entry's folder.
    bool Settled(const DictationEntry& entry, const std::function<qint64()>& now);
    void List(const QList<DictationEntry>& entries);
    void ScheduleCheck();

    bool fromRecorder_;
    QStringList folders_;
    QFileSystemWatcher watcher_;
    QTimer* settleTimer_;
    QTimer* gatherTimer_;
    QTimer* pollTimer_;
    struct Stamp {
        qint64 time = -1;
        int rereads = RereadPolls;
    };
    // Network folders by path, with their time when last read; folders known to be local.
    QHash<QString, Stamp> polled_;
    QSet<QString> local_;
    // Folders with changes reported, waiting for gatherTimer_.
    QSet<QString> changed_;
    // By path.
    QHash<QString, DictationEntry> listed_;
    QHash<QString, DictationEntry> settling_;
    // Folder -> the problem reported for it.
    QHash<QString, QString> problems_;
};
