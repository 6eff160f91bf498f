#include "PeaksProcess.h"

#include "FileNames.h"
#include "XdgPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr int EndWaitMs = 2000;

// The cache file's name for the file as it is now; empty when the file cannot be looked at.
QString CacheName(const QString& fileName, QString& cause) {
    const QByteArray bytes = FileNames::Encode(fileName);
    char resolved[PATH_MAX];
    struct stat status {};
    if (realpath(bytes.constData(), resolved) == nullptr || stat(resolved, &status) != 0) {
        cause = qt_error_string(errno);
        return {};
    }
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(QByteArray(resolved));
    key.addData(QByteArray::number(qint64(status.st_size)));
    key.addData(QByteArray::number(qint64(status.st_mtim.tv_sec)));
    key.addData(QByteArray::number(qint64(status.st_mtim.tv_nsec)));
    return QString::fromLatin1(key.result().toHex()) + QStringLiteral(".dat");
}

} // namespace

PeaksProcess::PeaksProcess(const QString& program, QObject* parent, qint64 cacheBytes)
    : PeaksSource(parent), program_(program), cacheBytes_(cacheBytes) {}

PeaksProcess::~PeaksProcess() {
    Stop();
}

QString PeaksProcess::CacheFolder() {
    return XdgPaths::ProgramCache() + QStringLiteral("/peaks");
}

void PeaksProcess::Request(const QString& fileName) {
    Stop();
    ++generation_;
    if (fileName.isEmpty())
        return;
    QString cause;
    const QString name = CacheName(fileName, cause);
    if (name.isEmpty())
        return FailLater(cause);
    datFile_ = CacheFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(datFile_)) {
        QString damage;
        if (std::optional<WaveformPeaks> peaks = WaveformPeaks::Read(datFile_, damage)) {
            // Used now: the last to go when the cache is trimmed.
            QFile(datFile_).setFileTime(QDateTime::currentDateTime(),
                                        QFileDevice::FileModificationTime);
            QTimer::singleShot(0, this, [this, peaks = std::move(*peaks), generation = generation_] {
                if (generation == generation_)
                    Q_EMIT Ready(peaks);
            });
            return;
        }
        // Damaged or foreign: made again.
        QFile::remove(datFile_);
    }
    if (!QDir().mkpath(CacheFolder()))
        return FailLater(tr("the folder %1 cannot be created").arg(CacheFolder()));
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process_, &QProcess::readyReadStandardOutput, this, &PeaksProcess::ReadProgress);
    connect(process_, &QProcess::finished, this, &PeaksProcess::Finish);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process_->deleteLater();
            Q_EMIT Failed(tr("the program %1 cannot be started").arg(program_));
        }
    });
    process_->start(program_, {QStringLiteral("--progress"), QStringLiteral("--"), fileName,
                               datFile_});
}

void PeaksProcess::Stop() {
    if (!process_)
        return;
    QProcess* process = process_;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(EndWaitMs);
    delete process;
    // What the killed program had begun to write: its temporary files beside the cache file.
    const QFileInfo dat(datFile_);
    for (const QString& partial :
         QDir(dat.path()).entryList({QLatin1Char('.') + dat.fileName() + QStringLiteral(".*")},
                                    QDir::Files | QDir::Hidden))
        QFile::remove(dat.path() + QLatin1Char('/') + partial);
}

void PeaksProcess::ReadProgress() {
    while (process_->canReadLine()) {
        bool ok = false;
        const double fraction = process_->readLine().trimmed().toDouble(&ok);
        if (ok)
            Q_EMIT Progress(std::clamp(fraction, 0.0, 1.0));
    }
}

void PeaksProcess::Finish(int exitCode, QProcess::ExitStatus status) {
    const QString message = QString::fromLocal8Bit(process_->readAllStandardError()).trimmed();
    process_->deleteLater();
    if (status == QProcess::NormalExit && exitCode == 0) {
        QString cause;
        const std::optional<WaveformPeaks> peaks = WaveformPeaks::Read(datFile_, cause);
        Trim();
        if (!peaks)
            return Q_EMIT Failed(cause);
        return Q_EMIT Ready(*peaks);
    }
    if (status != QProcess::NormalExit)
        return Q_EMIT Failed(tr("the decoder stopped unexpectedly"));
    // "auralis-peaks: Cannot ...": the cause without the program's name.
    const QString last = message.section(QLatin1Char('\n'), -1);
    Q_EMIT Failed(last.section(QStringLiteral(": "), 1));
}

void PeaksProcess::FailLater(const QString& cause) {
    QTimer::singleShot(0, this, [this, cause, generation = generation_] {
        if (generation == generation_)
            Q_EMIT Failed(cause);
    });
}

void PeaksProcess::Trim() const {
    QFileInfoList files = QDir(CacheFolder()).entryInfoList({QStringLiteral("*.dat")}, QDir::Files,
                                                             QDir::Time | QDir::Reversed);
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
