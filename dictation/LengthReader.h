#pragma once

#include "FileKey.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <optional>

// The lengths of dictation files, read on worker threads so that the window never waits on a
// disk, and kept in memory by recording (path, size, time), so a file is read once however often
// it is listed. GUI thread; the readers run on a pool of their own.
class LengthReader : public QObject {
    Q_OBJECT

public:
    explicit LengthReader(QObject* parent = nullptr);
    // Waits for the readers running; those not yet started are dropped.
    ~LengthReader() override;

    // The length of a file in seconds: a VOX file's from its size (4-bit samples at 8000 Hz),
    // any other's from its header as libsndfile reads it; nothing when it cannot be read or tells
    // no length (formats only FFmpeg reads). Blocks on the disk; safe on any thread.
    static std::optional<double> LengthOf(const QString& path, qint64 size);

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

    QThreadPool pool_;
    QHash<QString, std::optional<double>> lengths_;
    QSet<QString> pending_;
};
