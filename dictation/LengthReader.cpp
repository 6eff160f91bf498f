#include "LengthReader.h"

#include "SndfileDecoder.h"
#include "VVTools.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Dialogic ADPCM as the player's VOX files hold it: two 4-bit samples a byte, 8000 a second.
constexpr double VoxSamplesPerByte = 2;
constexpr double VoxSampleRate = 8000;
// Runs of the tool wait until every file read in this process is known: a process costs more
// than a header, and the list fills faster.
constexpr int ToolPriority = -1;

} // namespace

LengthReader::LengthReader(QString lengthTool, QObject* parent)
    : QObject(parent), lengthTool_(std::move(lengthTool)) {
    // Headers are small: the disk, not the cores, sets the pace; the other core is left to the
    // window and the player. One thread also keeps the tool to one process at a time.
    pool_.setMaxThreadCount(1);
}

LengthReader::~LengthReader() {
    stopping_ = true;
    pool_.clear();
    pool_.waitForDone();
}

QString LengthReader::DefaultTool() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
           QStringLiteral("/auralis-peaks-ffmpeg");
}

std::optional<double> LengthReader::LengthOf(const QString& path, qint64 size) {
    if (VVTools::HasVoxEnding(path))
        return double(size) * VoxSamplesPerByte / VoxSampleRate;
    return Peaks::DurationWithSndfile(path);
}

bool LengthReader::NeedsTool(const QString& path) {
    return !VVTools::HasVoxEnding(path);
}

std::optional<QList<std::optional<double>>>
LengthReader::LengthsWithTool(const QString& lengthTool, const QStringList& paths) {
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(lengthTool, QStringList{QStringLiteral("--duration"), QStringLiteral("--")} + paths);
    if (!tool.waitForFinished(ToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return std::nullopt;
    }
    // 1: some file could not be read; its line is empty.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() > 1)
        return std::nullopt;
    QList<QByteArray> lines = tool.readAllStandardOutput().split('\n');
    if (lines.size() != paths.size() + 1 || !lines.back().isEmpty())
        return std::nullopt;
    lines.removeLast();
    QList<std::optional<double>> lengths;
    for (const QByteArray& line : lines) {
        bool number = false;
        const double seconds = line.toDouble(&number);
        lengths.append(number && seconds >= 0 ? std::optional(seconds) : std::nullopt);
    }
    return lengths;
}

QList<std::optional<double>> LengthReader::LengthsWithTools(const QString& lengthTool,
                                                            const QStringList& paths) {
    QList<std::optional<double>> lengths;
    for (qsizetype first = 0; first < paths.size(); first += ToolBatchFiles) {
        const QStringList batch = paths.mid(first, ToolBatchFiles);
        if (const auto read = LengthsWithTool(lengthTool, batch)) {
            lengths += *read;
            continue;
        }
        for (const QString& path : batch) {
            const auto alone =
                batch.size() > 1 ? LengthsWithTool(lengthTool, {path}) : std::nullopt;
            lengths.append(alone ? alone->front() : std::nullopt);
        }
    }
    return lengths;
}

QString LengthReader::Id(const FileKey& key) {
    return key.path + QLatin1Char('\n') + QString::number(key.size) + QLatin1Char('\n') +
           QString::number(key.modifiedMs);
}

void LengthReader::Request(const FileKey& key) {
    const QString id = Id(key);
    if (lengths_.contains(id) || pending_.contains(id))
        return;
    pending_.insert(id);
    pool_.start([this, key, id] {
        if (const std::optional<double> seconds = LengthOf(key.path, key.size);
            seconds || !NeedsTool(key.path))
            Deliver(key, id, seconds);
        else
            WaitForTool(key, id);
    });
}

void LengthReader::WaitForTool(const FileKey& key, const QString& id) {
    const QMutexLocker lock(&toolMutex_);
    toolWaiting_.append({key, id});
    if (!toolScheduled_ && !stopping_) {
        toolScheduled_ = true;
        pool_.start([this] { RunTool(); }, ToolPriority);
    }
}

void LengthReader::RunTool() {
    QList<std::pair<FileKey, QString>> batch;
    {
        const QMutexLocker lock(&toolMutex_);
        batch = toolWaiting_.mid(0, ToolBatchFiles);
        toolWaiting_.remove(0, batch.size());
    }
    QStringList paths;
    for (const auto& [key, id] : batch)
        paths.append(key.path);
    const QList<std::optional<double>> lengths = LengthsWithTools(lengthTool_, paths);
    for (qsizetype i = 0; i < batch.size(); ++i)
        Deliver(batch[i].first, batch[i].second, lengths[i]);
    const QMutexLocker lock(&toolMutex_);
    if (!toolWaiting_.isEmpty() && !stopping_)
        pool_.start([this] { RunTool(); }, ToolPriority);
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
