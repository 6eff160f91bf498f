#include "VoxDownload.h"

#include "VVTools.h"
#include "XdgPaths.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QTimer>

namespace {

constexpr int MaxRedirects = 5;
constexpr int StalledTransferMs = 30000;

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

VoxDownload::VoxDownload(const QUrl& address, QWidget* window)
    : QObject(window),
      address_(address),
      network_(new QNetworkAccessManager(this)),
      progress_(new QProgressDialog(window)) {
    progress_->setObjectName(QStringLiteral("dlgDownload"));
    progress_->setWindowTitle(tr("Downloading"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
    progress_->setRange(0, 0);
    progress_->setLabelText(tr("Downloading %1").arg(address.toDisplayString()));
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        if (reply_ != nullptr)
            reply_->abort();
    });
    // Started from the event loop, so the caller can connect to the signals first.
    QTimer::singleShot(0, this, &VoxDownload::Start);
}

VoxDownload::~VoxDownload() {
    delete progress_;
}

QString VoxDownload::CacheFolder() {
    return XdgPaths::CacheHome() + QStringLiteral("/Corvane Software/Auralis2000");
}

void VoxDownload::Start() {
    if (progress_->wasCanceled()) {
        deleteLater();
        return;
    }
    const QString scheme = address_.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return Fail(tr("Only http and https addresses can be downloaded."));
    if (!QDir().mkpath(CacheFolder()))
        return Fail(tr("The cache folder %1 cannot be created.").arg(CacheFolder()));
    vox_.setFileName(CacheFolder() + QLatin1Char('/') + CacheFileName(address_));
    if (!vox_.open(QIODevice::WriteOnly))
        return Fail(vox_.errorString());

    QNetworkRequest request(address_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(StalledTransferMs);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &VoxDownload::Receive);
    connect(reply_, &QNetworkReply::finished, this, &VoxDownload::Finish);
}

void VoxDownload::Receive() {
    const QByteArray bytes = reply_->readAll();
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (vox_.size() + bytes.size() > VVTools::MaxVoxBytes || announced > VVTools::MaxVoxBytes) {
        refusal_ = tr("The file is larger than a VOX file can be.");
        reply_->abort();
        return;
    }
    if (vox_.write(bytes) != bytes.size()) {
        refusal_ = vox_.errorString();
        reply_->abort();
        return;
    }
    // Reported here rather than through the reply's progress signal, which Qt holds back for
    // the first tenth of a second and so never sends for a transfer that stalls early.
    progress_->setLabelText(tr("Downloading %1\n%2 KB received")
                                .arg(address_.toDisplayString())
                                .arg(vox_.size() / 1024));
    if (announced > 0) {
        progress_->setMaximum(static_cast<int>(announced / 1024));
        progress_->setValue(static_cast<int>(vox_.size() / 1024));
    }
}

void VoxDownload::Finish() {
    const bool cancelled = progress_->wasCanceled();
    const QNetworkReply::NetworkError error = reply_->error();
    const QString errorText = reply_->errorString();
    reply_->deleteLater();
    reply_ = nullptr;
    progress_->hide();
    if (cancelled) {
        deleteLater();
        return;
    }
    if (!refusal_.isEmpty())
        return Fail(refusal_);
    if (error != QNetworkReply::NoError)
        return Fail(errorText);
    if (!vox_.commit())
        return Fail(vox_.errorString());
    const QString wave = VVTools::WaveNameFor(vox_.fileName());
    const QString reason = VVTools::Vox2Wav(vox_.fileName(), wave);
    QFile::remove(vox_.fileName());
    if (!reason.isEmpty())
        return Fail(reason);
    Q_EMIT Converted(wave);
    deleteLater();
}

void VoxDownload::Fail(const QString& reason) {
    progress_->hide();
    Q_EMIT Failed(reason);
    deleteLater();
}
