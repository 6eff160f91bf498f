/*
 * Keeps a list of files in step with a set of folders and signals what is added or dropped.
 * Watcher notices, gathered for a moment, and polls of network folders lead to Rescan, which
 * compares a folder's files with listed_ and settling_. A new or changed file that is too recent
 * waits in settling_ until CheckSettled finds it the same. The settle timer runs only while files
 * wait or a folder in problems_ has to be tried again.
 */
#include "FolderSource.h"

#include "FileSystemKind.h"
#include "PoolPaths.h"
#include "ShareFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>
#include <optional>

FolderSource::FolderSource(bool fromRecorder, QObject* parent)
    : QObject(parent), fromRecorder_(fromRecorder), settleTimer_(new QTimer(this)),
      gatherTimer_(new QTimer(this)), pollTimer_(new QTimer(this)) {
    pollTimer_->setInterval(PollMs);
    connect(pollTimer_, &QTimer::timeout, this, &FolderSource::PollNetworkFolders);
    settleTimer_->setInterval(SettleMs);
    connect(settleTimer_, &QTimer::timeout, this, &FolderSource::CheckSettled);
    gatherTimer_->setInterval(GatherMs);
    gatherTimer_->setSingleShot(true);
    connect(gatherTimer_, &QTimer::timeout, this, [this] {
        // The set is emptied before the scans, so a change reported while they run is kept for the
        // next round.
        for (const QString& folder : std::exchange(changed_, {}))
            Rescan(folder);
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        changed_.insert(folder);
        // A running timer is not restarted: a steady stream of changes would otherwise put the
        // scan off for ever.
        if (!gatherTimer_->isActive())
            gatherTimer_->start();
    });
}

void FolderSource::SetFolders(const QStringList& folders) {
    // folders_ is replaced first because Rescan ignores a folder that is not in it. Folders in
    // both lists keep their state and are not read again.
    const QStringList earlier = std::exchange(folders_, folders);
    for (const QString& folder : earlier)
        if (!folders_.contains(folder))
            Forget(folder);
    for (const QString& folder : folders_)
        if (!earlier.contains(folder))
            Rescan(folder);
}

void FolderSource::Forget(const QString& folder) {
    watcher_.removePath(folder);
    polled_.remove(folder);
    local_.remove(folder);
    if (polled_.isEmpty())
        pollTimer_->stop();
    if (problems_.remove(folder) > 0)
        Q_EMIT FolderProblem(folder, {});
    settling_.removeIf([&folder](const auto& item) { return item.value().folder == folder; });
    for (auto it = listed_.begin(); it != listed_.end();) {
        if (it.value().folder != folder) {
            ++it;
            continue;
        }
        // The path is copied before the erase, which destroys the key, and signalled once the
        // entry is gone.
        const QString path = it.key();
        it = listed_.erase(it);
        Q_EMIT Unlisted(path);
    }
}

void FolderSource::Rescan(const QString& folder) {
    // A folder may have been left out by SetFolders while its change was still waiting in
    // changed_.
    if (!folders_.contains(folder))
        return;
    QString error;
    const QList<DictationEntry> found = DictationFiles::ScanFolder(folder, error);
    if (!error.isEmpty()) {
        const QString text = tr("The folder %1 cannot be read (%2).").arg(folder, error);
        const bool reported = problems_.value(folder) == text;
        Forget(folder);
        problems_.insert(folder, text);
        if (!reported)
            Q_EMIT FolderProblem(folder, text);
        ScheduleCheck();
        return;
    }
    if (problems_.remove(folder) > 0)
        Q_EMIT FolderProblem(folder, {});
    // Asked at each scan, since Forget takes an unreadable folder off the watcher and it must go
    // back once it can be read.
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    if (!local_.contains(folder) && !polled_.contains(folder)) {
        if (FileSystemKind::IsNetwork(folder)) {
            // The stamp starts with all its rereads: the folder is scanned at each of the next 12
            // polls even if its time stands still, so a change between the scan above and this
            // reading of the time is still found. -1 stands for a time that could not be read.
            polled_.insert(folder, {ShareFile::FolderTime(folder).value_or(-1)});
            pollTimer_->start();
        } else {
            local_.insert(folder);
        }
    }
    // A file's time is the share's, which may be well behind this machine's clock (a dictation
    // still being copied would look old): a network folder's new files are judged by the share's
    // own clock, asked once a scan and only when needed. A share that cannot be written to keeps
    // this machine's clock, and so does a recorder (written to by nobody but its owner).
    std::optional<std::optional<qint64>> shareNow;
    const bool network = !fromRecorder_ && polled_.contains(folder);
    const auto now = [&shareNow, &folder, network] {
        // The outer optional says whether the share has been asked, the inner one whether it
        // answered. A failed answer is thus remembered too and not asked for again in this scan.
        if (network && !shareNow)
            shareNow = ShareFile::Now(folder, PoolPaths::Runs, QStringLiteral("clock"));
        return network && *shareNow ? **shareNow * 1000 : QDateTime::currentMSecsSinceEpoch();
    };
    QSet<QString> present;
    QList<DictationEntry> settled;
    for (DictationEntry entry : found) {
        entry.fromRecorder = fromRecorder_;
        present.insert(entry.path);
        if (Settled(entry, now))
            settled.append(entry);
    }
    // Limited to this folder, because listed_ and settling_ hold the files of all folders
    // together.
    const auto gone = [&folder, &present](const DictationEntry& entry) {
        return entry.folder == folder && !present.contains(entry.path);
    };
    settling_.removeIf([&gone](const auto& item) { return gone(item.value()); });
    for (auto it = listed_.begin(); it != listed_.end();) {
        if (!gone(it.value())) {
            ++it;
            continue;
        }
        const QString path = it.key();
        it = listed_.erase(it);
        Q_EMIT Unlisted(path);
    }
    List(settled);
}

// A file found by a scan: listed when it is old enough, otherwise it waits for the next check.
bool FolderSource::Settled(const DictationEntry& entry, const std::function<qint64()>& now) {
    const auto listed = listed_.constFind(entry.path);
    // Already listed in this state, so there is nothing to signal. A waiting entry is dropped as
    // well, for a file that changed and then went back to its listed state.
    if (listed != listed_.constEnd() && listed->SameAs(entry)) {
        settling_.remove(entry.path);
        return false;
    }
    // Anything but a readable file never grows into a dictation: it is listed as it is.
    if (!entry.readable || now() - entry.modifiedMs >= SettleMs) {
        settling_.remove(entry.path);
        return true;
    }
    const auto waiting = settling_.constFind(entry.path);
    if (waiting == settling_.constEnd() || !waiting->SameAs(entry))
        settling_.insert(entry.path, entry);
    ScheduleCheck();
    return false;
}

void FolderSource::List(const QList<DictationEntry>& entries) {
    if (entries.isEmpty())
        return;
    // Recorded before the signal, so that a slot that triggers a scan finds these files already
    // listed.
    for (const DictationEntry& entry : entries)
        listed_.insert(entry.path, entry);
    Q_EMIT Listed(entries);
}

void FolderSource::CheckSettled() {
    // keys() is a copy, which the loop needs because Rescan changes problems_.
    for (const QString& folder : problems_.keys())
        Rescan(folder);
    // The waiting files are taken out as a whole. Those that are unchanged get listed, those that
    // changed go back with their new state for another interval, and those that are gone are
    // dropped.
    const QHash<QString, DictationEntry> waiting = std::exchange(settling_, {});
    QList<DictationEntry> settled;
    for (const DictationEntry& before : waiting) {
        std::optional<DictationEntry> now = DictationFiles::StatEntry(before.folder, before.path);
        if (!now)
            continue;
        now->fromRecorder = fromRecorder_;
        if (now->SameAs(before))
            settled.append(*now);
        else
            settling_.insert(now->path, *now);
    }
    List(settled);
    if (settling_.isEmpty() && problems_.isEmpty())
        settleTimer_->stop();
}

void FolderSource::ScheduleCheck() {
    // Starting a running timer again would reset its interval, and files arriving steadily could
    // then hold back the check.
    if (!settleTimer_->isActive())
        settleTimer_->start();
}

void FolderSource::PollNetworkFolders() {
    for (const QString& folder : polled_.keys()) {
        const qint64 time = ShareFile::FolderTime(folder).value_or(-1);
        Stamp& stamp = polled_[folder];
        // A changed time gives a scan now and at each of the next 12 polls; after that the folder
        // is skipped until its time changes again. A time that becomes unreadable turns into -1
        // and so counts as a change.
        if (time != stamp.time)
            stamp = {time, RereadPolls};
        else if (stamp.rereads > 0)
            --stamp.rereads;
        else
            continue;
        // Rescan may remove the folder from polled_, so stamp must not be used after this call;
        // the loop itself runs over a copy of the keys.
        Rescan(folder);
    }
}
