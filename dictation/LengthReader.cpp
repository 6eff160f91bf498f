/*
 * Finds the lengths of files, by arithmetic for VOX and otherwise through tool_ on one pool
 * thread. Request queues a file and starts RunTool if none is scheduled; RunTool goes on batch by
 * batch until the queue is empty, and Deliver sends each result back as a queued call. lengths_
 * and pending_ are used on the object's own thread only, so toolMutex_ guards just the queue and
 * its flag.
 */
#include "LengthReader.h"

#include "VVTools.h"

namespace {

// Dialogic ADPCM as the player's VOX files hold it: two 4-bit samples a byte, 8000 a second.
constexpr double VoxSamplesPerByte = 2;
constexpr double VoxSampleRate = 8000;

} // namespace

LengthReader::LengthReader(const QString& lengthTool, QObject* parent)
    : QObject(parent), tool_(lengthTool) {
    // One run of the tool at a time: the disk, not the cores, sets the pace, and the other core
    // is left to the window and the player.
    pool_.setMaxThreadCount(1);
}

// stopping_ is set before the tool is stopped, so that the worker coming back from the stopped run
// starts no further batch. The wait keeps the members alive until the worker has left them.
LengthReader::~LengthReader() {
    stopping_ = true;
    tool_.Stop();
    pool_.clear();
    pool_.waitForDone();
}

std::optional<double> LengthReader::LengthFromSize(const QString& path, qint64 size) {
    if (VVTools::HasVoxEnding(path))
        return double(size) * VoxSamplesPerByte / VoxSampleRate;
    return std::nullopt;
}

// A changed size or time makes a new id, so a rewritten file is read afresh.
QString LengthReader::Id(const FileKey& key) {
    return key.path + QLatin1Char('\n') + QString::number(key.size) + QLatin1Char('\n') +
           QString::number(key.modifiedMs);
}

void LengthReader::Request(const FileKey& key) {
    const QString id = Id(key);
    // A length that could not be found is stored as well, so such a file is not tried again until
    // it changes.
    if (lengths_.contains(id) || pending_.contains(id))
        return;
    if (const std::optional<double> seconds = LengthFromSize(key.path, key.size)) {
        lengths_.insert(id, seconds);
        Q_EMIT Known(key, seconds);
        return;
    }
    pending_.insert(id);
    const QMutexLocker lock(&toolMutex_);
    toolWaiting_.append({key, id});
    if (!toolScheduled_) {
        toolScheduled_ = true;
        pool_.start([this] { RunTool(); });
    }
}

void LengthReader::RunTool() {
    QList<std::pair<FileKey, QString>> batch;
    {
        // Held only while the batch is taken; Request would otherwise wait for the whole run of
        // the tool.
        const QMutexLocker lock(&toolMutex_);
        batch = toolWaiting_.mid(0, LengthTool::BatchFiles);
        toolWaiting_.remove(0, batch.size());
    }
    QStringList paths;
    for (const auto& [key, id] : batch)
        paths.append(key.path);
    const QList<std::optional<double>> lengths = tool_.Lengths(paths);
    for (qsizetype i = 0; i < batch.size(); ++i)
        Deliver(batch[i].first, batch[i].second, lengths[i]);
    // The look at the queue and the clearing of the flag share one lock. A file added by Request
    // is therefore either seen here or finds the flag cleared and starts a run itself.
    const QMutexLocker lock(&toolMutex_);
    if (!toolWaiting_.isEmpty() && !stopping_)
        pool_.start([this] { RunTool(); });
    else
        toolScheduled_ = false;
}

void LengthReader::Deliver(const FileKey& key, const QString& id, std::optional<double> seconds) {
    QMetaObject::invokeMethod(
        this,
        [this, key, id, seconds] {
            pending_.remove(id);
            lengths_.insert(id, seconds);
            Q_EMIT Known(key, seconds);
        },
        Qt::QueuedConnection);
}
