#include "VoxDownload.h"

#include "Redaction.h"
#include "XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int MaxRedirects = 5;
// What the network layer may hold for us before it stops reading from the connection.
constexpr qint64 ReadBufferBytes = 1024 * 1024;

// The address's file name, reduced to characters that cannot leave the cache folder.
QString CacheFileName(const QUrl& address) {
    QString name = address.fileName();
    if (name.isEmpty())
        name = QStringLiteral("download.vox");
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('_'))
            c = QLatin1Char('_');
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name;
}

} // namespace

VoxDownload::VoxDownload(const QUrl& address, QWidget* window, const Limits& limits)
    : QObject(window),
      address_(address),
      limits_(limits),
      network_(new QNetworkAccessManager(this)),
      progress_(new QProgressDialog(window)) {
    progress_->setObjectName(QStringLiteral("dlgDownload"));
    // Not modal: the window stays usable (opening another name cancels this), and a modal
    // dialog would run the event loop inside setValue, re-entering the network's slots.
    progress_->setWindowModality(Qt::NonModal);
    // It stays up through the conversion, also once the announced length has arrived.
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setMinimumDuration(500);
    progress_->setRange(0, 0);
    progress_->setWindowTitle(address.isLocalFile() ? tr("Converting") : tr("Downloading"));
    progress_->setLabelText(tr("Downloading %1").arg(Redaction::WithoutPasswords(address.toString())));
    connect(progress_, &QProgressDialog::canceled, this, &VoxDownload::Cancel);
    // Started from the event loop, so the caller can connect to the signals first.
    QTimer::singleShot(0, this, &VoxDownload::Start);
}

VoxDownload::~VoxDownload() {
    *cancelled_ = true;
    delete progress_;
}

QString VoxDownload::CacheFolder() {
    return XdgPaths::ProgramCache();
}

void VoxDownload::Cancel() {
    *cancelled_ = true;
    if (reply_ != nullptr) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    vox_.Discard();
    progress_->hide();
    deleteLater();
}

void VoxDownload::Start() {
    if (*cancelled_)
        return;
    if (address_.isLocalFile()) {
        const QString vox = address_.toLocalFile();
        return Convert(vox, VVTools::WaveNameFor(vox), false);
    }
    const QString scheme = address_.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return Fail(tr("Only http and https addresses can be downloaded."));
    if (!QDir().mkpath(CacheFolder()))
        return Fail(tr("The cache folder %1 cannot be created.").arg(CacheFolder()));
    const QString cached = CacheFolder() + QLatin1Char('/') + CacheFileName(address_);
    waveName_ = VVTools::WaveNameFor(cached);
    voxName_ = QStringLiteral("%1/.%2.%3.download")
                   .arg(CacheFolder(), CacheFileName(address_),
                        QString::number(QRandomGenerator::global()->generate64(), 36));
    if (!vox_.Open(voxName_))
        return Fail(vox_.ErrorString());

    QNetworkRequest request(address_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(limits_.stallMs);
    reply_ = network_->get(request);
    reply_->setReadBufferSize(ReadBufferBytes);
    connect(reply_, &QNetworkReply::readyRead, this, &VoxDownload::Receive);
    connect(reply_, &QNetworkReply::finished, this, &VoxDownload::Finish);
}

void VoxDownload::Receive() {
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const QByteArray bytes = reply_->readAll();
    if (vox_.Size() + bytes.size() > limits_.maxBytes || announced > limits_.maxBytes) {
        refusal_ = tr("The file is larger than a VOX file can be.");
        reply_->abort();
        return;
    }
    if (!vox_.Write(bytes)) {
        refusal_ = vox_.ErrorString();
        reply_->abort();
        return;
    }
    // Reported here rather than through the reply's progress signal, which Qt holds back for
    // the first tenth of a second and so never sends for a transfer that stalls early.
    progress_->setLabelText(tr("Downloading %1\n%2 KB received")
                                .arg(Redaction::WithoutPasswords(address_.toString()))
                                .arg(vox_.Size() / 1024));
    if (announced > 0) {
        progress_->setMaximum(static_cast<int>(announced / 1024));
        progress_->setValue(static_cast<int>(vox_.Size() / 1024));
    }
}

void VoxDownload::Finish() {
    const QNetworkReply::NetworkError error = reply_->error();
    const QString errorText = reply_->errorString();
    reply_->deleteLater();
    reply_ = nullptr;
    if (!refusal_.isEmpty())
        return Fail(refusal_);
    // The transfer timeout aborts the reply as a cancel would; only the typist cancels here.
    if (error == QNetworkReply::OperationCanceledError)
        return Fail(tr("The server did not answer in time."));
    if (error != QNetworkReply::NoError)
        return Fail(Redaction::WithoutPasswords(errorText));
    if (!vox_.Commit())
        return Fail(vox_.ErrorString());
    Convert(voxName_, waveName_, true);
}

void VoxDownload::Convert(const QString& vox, const QString& wave, bool removeVox) {
    progress_->setRange(0, 0);
    progress_->setLabelText(tr("Converting %1").arg(Redaction::WithoutPasswords(address_.toString())));
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wave] {
        if (*cancelled_)
            return;
        progress_->hide();
        const QString reason = watcher->result();
        if (!reason.isEmpty())
            return Fail(reason);
        Q_EMIT Converted(wave);
        deleteLater();
    });
    // The thread removes the downloaded VOX file itself, also when this object is gone by then.
    watcher->setFuture(QtConcurrent::run([vox, wave, removeVox, cancelled = cancelled_] {
        const QString reason = VVTools::Vox2Wav(vox, wave, cancelled.get());
        if (removeVox)
            QFile::remove(vox);
        return reason;
    }));
}

void VoxDownload::Fail(const QString& reason) {
    vox_.Discard();
    progress_->hide();
    Q_EMIT Failed(reason);
    deleteLater();
}
