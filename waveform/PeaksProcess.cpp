/*
 * Answers a request for a file's peaks from the cache when it can, and otherwise runs the program
 * and passes on what it prints. Request drops the previous work, names the cache file and either
 * reads it on a worker thread or calls Start; a cache file that cannot be used is removed and made
 * again. ReadProgress sends progress and partial peaks while the child runs, and Finish reads the
 * finished file and trims the cache. process_, datFile_ and generation_ belong to the latest
 * request, so later callbacks check them or carry their own copies.
 */
#include "PeaksProcess.h"

#include "FileNames.h"
#include "XdgPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>

namespace {

// What a killed program had begun to write: its temporary files beside the cache file.
void RemovePartialFiles(const QString& datFile) {
    // For abc.dat the pattern is .abc.dat.*; names with a leading dot are listed only with
    // QDir::Hidden.
    const QFileInfo dat(datFile);
    for (const QString& partial :
         QDir(dat.path())
             .entryList({QLatin1Char('.') + dat.fileName() + QStringLiteral(".*")},
                        QDir::Files | QDir::Hidden))
        QFile::remove(dat.path() + QLatin1Char('/') + partial);
}

// The cache file's name for the file as it is now; empty when the file cannot be looked at.
QString CacheName(const QString& fileName, QString& cause) {
    const QByteArray bytes = FileNames::Encode(fileName);
    char resolved[PATH_MAX];
    struct stat status {};
    // realpath follows symbolic links, so a file reached by two paths has one cache entry. errno
    // comes from whichever call failed, as stat does not run after a failed realpath.
    if (realpath(bytes.constData(), resolved) == nullptr || stat(resolved, &status) != 0) {
        cause = qt_error_string(errno);
        return {};
    }
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(QByteArray(resolved));
    // A file rewritten in place gets a new name here, so its old peaks are not found again and
    // stay until Trim removes them.
    key.addData(QByteArray::number(qint64(status.st_size)));
    key.addData(QByteArray::number(qint64(status.st_mtim.tv_sec)));
    key.addData(QByteArray::number(qint64(status.st_mtim.tv_nsec)));
    return QString::fromLatin1(key.result().toHex()) + QStringLiteral(".dat");
}

} // namespace

PeaksProcess::PeaksProcess(const QString& program, QObject* parent, qint64 cacheBytes)
    : PeaksSource(parent), program_(program), cacheBytes_(cacheBytes) {
}

// The program is killed and waited for (it ends at once), so that nothing it wrote is left.
PeaksProcess::~PeaksProcess() {
    if (!process_)
        return;
    // Without this, waitForFinished would run Finish, and send its signals, from inside the
    // destructor.
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished();
    RemovePartialFiles(datFile_);
}

QString PeaksProcess::CacheFolder() {
    return XdgPaths::ProgramCache() + QStringLiteral("/peaks");
}

void PeaksProcess::Request(const QString& fileName) {
    Stop();
    // Raised even for an empty name, so that a cache read or a queued failure of the earlier
    // request is dropped too.
    ++generation_;
    if (fileName.isEmpty())
        return;
    QString cause;
    const QString name = CacheName(fileName, cause);
    if (name.isEmpty())
        return FailLater(cause);
    datFile_ = CacheFolder() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(datFile_))
        return Start(fileName);
    // Read off the GUI thread: a cache file may be long, or made to be.
    auto* reading = new QFutureWatcher<std::optional<WaveformPeaks>>(this);
    connect(reading, &QFutureWatcherBase::finished, this,
            [this, reading, fileName, generation = generation_] {
                reading->deleteLater();
                // A read on the worker thread is not cancelled, so an outdated one still arrives
                // here. While the numbers match, datFile_ is still the file that was read.
                if (generation != generation_)
                    return;
                if (const std::optional<WaveformPeaks>& peaks = reading->result()) {
                    // Used now: the last to go when the cache is trimmed.
                    QFile(datFile_).setFileTime(QDateTime::currentDateTime(),
                                                QFileDevice::FileModificationTime);
                    return Q_EMIT Ready(*peaks);
                }
                // Damaged, foreign or implausible: made again.
                QFile::remove(datFile_);
                Start(fileName);
            });
    reading->setFuture(QtConcurrent::run([datFile = datFile_] {
        QString damage;
        return WaveformPeaks::Read(datFile, damage);
    }));
}

void PeaksProcess::Start(const QString& fileName) {
    // Request can call this directly, so the failure goes through FailLater to keep signals out of
    // Request.
    if (!QDir().mkpath(CacheFolder()))
        return FailLater(tr("the folder %1 cannot be created").arg(CacheFolder()));
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process_, &QProcess::readyReadStandardOutput, this, &PeaksProcess::ReadProgress);
    connect(process_, &QProcess::finished, this, &PeaksProcess::Finish);
    // QProcess sends no finished signal for a program that never started, so this is the one place
    // that reports it. Other errors, such as a crash, are left to Finish.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process_->deleteLater();
            Q_EMIT Failed(tr("the program %1 cannot be started").arg(program_));
        }
    });
    // Otherwise the buckets of the previous file would show through where this one has not been
    // read yet.
    partial_ = {};
    // By convention, "--" ends the options, so a file name that begins with a dash is still taken
    // as a name.
    process_->start(program_, {QStringLiteral("--progress"), QStringLiteral("--partial"),
                               QStringLiteral("--"), fileName, datFile_});
}

void PeaksProcess::Stop() {
    if (!process_)
        return;
    // Not waited for: the program is killed, and what it had begun to write goes once it has
    // ended, unless a new request for the same file has begun writing there meanwhile.
    QProcess* process = std::exchange(process_, nullptr);
    // Comes before the connect below, which it would otherwise undo. From here on the old child
    // can no longer reach ReadProgress or Finish.
    process->disconnect(this);
    connect(process, &QProcess::finished, this, [this, process, datFile = datFile_] {
        process->deleteLater();
        if (!(process_ && datFile_ == datFile))
            RemovePartialFiles(datFile);
    });
    process->kill();
}

void PeaksProcess::ReadProgress() {
    bool partial = false;
    // A line that has only partly arrived stays in the buffer until the next signal. Several lines
    // of peaks read in one go lead to a single Partial. TakePartial stands first in its condition
    // because the other order would skip it once partial is true.
    while (process_->canReadLine()) {
        const QByteArray line = process_->readLine().trimmed();
        bool ok = false;
        const double fraction = line.toDouble(&ok);
        if (ok)
            Q_EMIT Progress(std::clamp(fraction, 0.0, 1.0));
        else
            partial = TakePartial(line) || partial;
    }
    if (partial)
        Q_EMIT Partial(partial_);
}

// The line reads: peaks, sample rate, samples per bucket, first bucket, then 8 hex digits a
// bucket, the low value before the high one, high byte first. "peaks 8000 80 2 ffff0001" sets
// bucket 2 to a low of -1 and a high of 1.
bool PeaksProcess::TakePartial(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 5 || parts[0] != "peaks" || parts[4].size() % 8 != 0)
        return false;
    bool ok[3] = {};
    const int rate = parts[1].toInt(&ok[0]);
    const int samplesPerPixel = parts[2].toInt(&ok[1]);
    const qint64 first = parts[3].toLongLong(&ok[2]);
    const qint64 count = parts[4].size() / 8;
    if (!ok[0] || !ok[1] || !ok[2] || rate <= 0 || samplesPerPixel <= 0 || first < 0 ||
        first + count > WaveformPeaks::MaxBuckets)
        return false;
    partial_.sampleRate = rate;
    partial_.samplesPerPixel = samplesPerPixel;
    // The arrays only grow, and resize fills the new places with 0, so buckets skipped by a line
    // read as silence until their own line comes.
    if (qint64(partial_.mins.size()) < first + count) {
        partial_.mins.resize(std::size_t(first + count));
        partial_.maxs.resize(std::size_t(first + count));
    }
    // fromHex skips characters that are not hex digits, so the result can be too short for the
    // loop, which reads 4 bytes a bucket.
    const QByteArray values = QByteArray::fromHex(parts[4]);
    if (values.size() != count * 4)
        return false;
    for (qint64 i = 0; i < count; ++i) {
        const auto* bytes = reinterpret_cast<const uchar*>(values.constData() + 4 * i);
        partial_.mins[std::size_t(first + i)] = qint16(quint16(bytes[0] << 8 | bytes[1]));
        partial_.maxs[std::size_t(first + i)] = qint16(quint16(bytes[2] << 8 | bytes[3]));
    }
    return true;
}

void PeaksProcess::Finish(int exitCode, QProcess::ExitStatus status) {
    const QString message = QString::fromLocal8Bit(process_->readAllStandardError()).trimmed();
    // process_ is a QPointer and turns null by itself once the event loop has deleted the process.
    process_->deleteLater();
    if (status == QProcess::NormalExit && exitCode == 0) {
        QString cause;
        const std::optional<WaveformPeaks> peaks = WaveformPeaks::Read(datFile_, cause);
        // Trimmed only after the read: a new file larger than the whole limit is removed as well,
        // but its peaks are already in memory.
        Trim();
        if (!peaks)
            return Q_EMIT Failed(cause);
        return Q_EMIT Ready(*peaks);
    }
    if (status != QProcess::NormalExit)
        return Q_EMIT Failed(tr("the decoder stopped unexpectedly"));
    // "auralis-peaks: Cannot ...": the cause without the program's name.
    const QString last = message.section(QLatin1Char('\n'), -1);
    // Only the first ": " is cut at, so a cause that has a colon of its own stays whole.
    Q_EMIT Failed(last.section(QStringLiteral(": "), 1));
}

void PeaksProcess::FailLater(const QString& cause) {
    // A zero timer fires from the event loop, after Request has returned. A newer request made
    // before then silences this failure.
    QTimer::singleShot(0, this, [this, cause, generation = generation_] {
        if (generation == generation_)
            Q_EMIT Failed(cause);
    });
}

void PeaksProcess::Trim() const {
    // QDir::Time lists the newest first, so Reversed puts the oldest in front. With a limit of 200
    // and files of 90, 80 and 70, oldest first, the total of 240 falls to 150 after one removal
    // and the loop stops.
    QFileInfoList files =
        QDir(CacheFolder())
            .entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& file : std::as_const(files))
        total += file.size();
    for (const QFileInfo& oldest : std::as_const(files)) {
        if (total <= cacheBytes_)
            break;
        total -= oldest.size();
        QFile::remove(oldest.filePath());
    }
}
