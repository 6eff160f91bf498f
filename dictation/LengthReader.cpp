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

std::optional<double> LengthReader::LengthWithTool(const QString& lengthTool,
                                                   const QString& path) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(lengthTool, {QStringLiteral("--duration"), QStringLiteral("--"), path});
    if (!tool.waitForFinished(ToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    bool number = false;
    const double seconds = tool.readAllStandardOutput().trimmed().toDouble(&number);
    return number && seconds >= 0 ? std::optional(seconds) : std::nullopt;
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
            seconds || !NeedsTool(key.path) || stopping_) {
            Deliver(key, id, seconds);
            return;
        }
        pool_.start([this, key, id] { Deliver(key, id, LengthWithTool(lengthTool_, key.path)); },
                    ToolPriority);
    });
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
