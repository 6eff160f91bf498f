#pragma once

#include "FileKey.h"
#include "LengthTool.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <optional>

// The lengths of dictation files, kept in memory by recording (path, size, time), so that a file
// is read once however often it is listed. A VOX file's comes from its size; every other file's
// from the peaks tool (LengthTool), many files a run, one run at a time, on a worker thread of
// its own, so that the window never waits on a disk or a decoder. GUI thread.
class LengthReader : public QObject {
    Q_OBJECT

public:
    // lengthTool: see LengthTool.
    explicit LengthReader(const QString& lengthTool = LengthTool::DefaultProgram(),
                          QObject* parent = nullptr);
    // Stops the tool's run under way (killing it) and drops the files still waiting: returns at
    // once, whatever the tool does.
    ~LengthReader() override;

    // A VOX file's length in seconds from its size (4-bit samples at 8000 Hz); nothing for any
    // other file (the tool reads those).
    static std::optional<double> LengthFromSize(const QString& path, qint64 size);

    // Starts reading the file's length unless it is known or being read; Known follows (at once
    // for a VOX file).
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
    // From the worker: hands the length to the GUI thread.
    void Deliver(const FileKey& key, const QString& id, std::optional<double> seconds);
    // On the worker: one batch of the files waiting, through the tool.
    void RunTool();

    LengthTool tool_;
    QMutex toolMutex_;
    // Guarded by toolMutex_.
    QList<std::pair<FileKey, QString>> toolWaiting_;
    bool toolScheduled_ = false;
    // Set on destruction: the worker schedules no further batch then.
    std::atomic<bool> stopping_{false};
    QThreadPool pool_;
    QHash<QString, std::optional<double>> lengths_;
    QSet<QString> pending_;
};
