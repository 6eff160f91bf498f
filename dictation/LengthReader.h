#pragma once

#include "FileKey.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <optional>

// The lengths of dictation files, read on worker threads so that the window never waits on a
// disk, and kept in memory by recording (path, size, time), so a file is read once however often
// it is listed. Files libsndfile does not read (M4A, WMA, AAC, video) are measured by the peaks
// tool's FFmpeg program in a process of its own, many files a run, one run at a time and after
// the other files, so that FFmpeg's libraries never load into the player. GUI thread; the
// readers run on a pool of their own.
class LengthReader : public QObject {
    Q_OBJECT

public:
    // lengthTool: the auralis-peaks-ffmpeg program.
    explicit LengthReader(QString lengthTool = DefaultTool(), QObject* parent = nullptr);
    // Waits for the readers running; those not yet started are dropped.
    ~LengthReader() override;

    // auralis-peaks-ffmpeg beside the running program (found without an application object,
    // as --list runs).
    static QString DefaultTool();
    // How long one run of the tool may take before it is stopped; its files are then measured
    // one a run, and a file whose run is stopped counts as of unknown length.
    static constexpr int ToolTimeoutMs = 10000;
    // Files a run at most.
    static constexpr int ToolBatchFiles = 64;

    // The length of a file in seconds: a VOX file's from its size (4-bit samples at 8000 Hz),
    // any other's from its header as libsndfile reads it; nothing when it cannot be read or tells
    // no length (formats only FFmpeg reads: see LengthWithTool). Blocks on the disk; safe on any
    // thread.
    static std::optional<double> LengthOf(const QString& path, qint64 size);
    // Whether a file LengthOf cannot measure is worth a run of the tool: not a VOX file.
    static bool NeedsTool(const QString& path);
    // The lengths of the files as one run of lengthTool reads them from their headers, in order,
    // nothing for a file it cannot read. Nothing at all when the run fails as a whole (cannot be
    // started, ends abnormally or takes longer than ToolTimeoutMs). Blocks; safe on any thread.
    static std::optional<QList<std::optional<double>>> LengthsWithTool(const QString& lengthTool,
                                                                       const QStringList& paths);
    // The same for many files: a run for ToolBatchFiles files, and for a run that fails, one run
    // for each of its files.
    static QList<std::optional<double>> LengthsWithTools(const QString& lengthTool,
                                                         const QStringList& paths);

    // Starts reading the file's length unless it is known or being read; Known follows.
    void Request(const FileKey& key);
    // Whether the length has been read, and what it is.
    bool IsKnown(const FileKey& key) const { return lengths_.contains(Id(key)); }
    std::optional<double> Cached(const FileKey& key) const { return lengths_.value(Id(key)); }
    // Lengths being read or waiting to be.
    int Pending() const { return int(pending_.size()); }

Q_SIGNALS:
    void Known(const FileKey& key, std::optional<double> seconds);

private:
    static QString Id(const FileKey& key);
    // From a reader: hands the length to the GUI thread.
    void Deliver(const FileKey& key, const QString& id, std::optional<double> seconds);
    // From a reader: the file waits for the tool's next run, started unless one is waiting.
    void WaitForTool(const FileKey& key, const QString& id);
    // On the pool: one run of the tool for the files waiting.
    void RunTool();

    const QString lengthTool_;
    QMutex toolMutex_;
    // Guarded by toolMutex_.
    QList<std::pair<FileKey, QString>> toolWaiting_;
    bool toolScheduled_ = false;
    // Set on destruction: a reader starts no run of the tool then.
    std::atomic<bool> stopping_{false};
    QThreadPool pool_;
    QHash<QString, std::optional<double>> lengths_;
    QSet<QString> pending_;
};
