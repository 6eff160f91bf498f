#pragma once

#include "PeaksSource.h"

#include <QPointer>
#include <QProcess>

// The real peaks source: runs auralis-peaks as a child process, so that the program never loads
// the decoders and a file that crashes one cannot take the player down, and keeps its output in
// a cache ($XDG_CACHE_HOME/Corvane Software/Auralis2000/peaks) keyed by the file's canonical path,
// size and modification time: a second request of an unchanged file is answered from there. The
// cache stays under a size limit, the least recently used files going first. A request dropped
// (a new one, or this object going) ends its child at once and leaves nothing in the cache.
// Lives on the GUI thread.
class PeaksProcess : public PeaksSource {
    Q_OBJECT

public:
    static constexpr qint64 DefaultCacheBytes = 200LL * 1024 * 1024;

    // program: the auralis-peaks executable.
    explicit PeaksProcess(const QString& program, QObject* parent = nullptr,
                          qint64 cacheBytes = DefaultCacheBytes);
    ~PeaksProcess() override;

    void Request(const QString& fileName) override;

    static QString CacheFolder();

private:
    // Runs the program for fileName, writing datFile_.
    void Start(const QString& fileName);
    void Stop();
    // Reads the program's output lines: shares read ("0.42") and partial peaks.
    void ReadProgress();
    // Takes a line of partial peaks into partial_; false for a line that is not one.
    bool TakePartial(const QByteArray& line);
    void Finish(int exitCode, QProcess::ExitStatus status);
    void FailLater(const QString& cause);
    void Trim() const;

    QString program_;
    qint64 cacheBytes_;
    QPointer<QProcess> process_;
    QString datFile_;
    WaveformPeaks partial_;
    // Counts requests; answers queued for an older one are dropped.
    quint64 generation_ = 0;
};
