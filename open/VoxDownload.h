#pragma once

#include <QObject>
#include <QSaveFile>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QWidget;

// Fetches a VOX file from an http or https address into the per-user cache folder, showing a
// progress dialog the typist can cancel, then converts it to WAVE there. Runs on the GUI thread
// without blocking it. Exactly one of Converted and Failed follows, or neither after a cancel;
// then the object deletes itself. Nothing partial is ever left in the cache: the download goes to
// a temporary file that is discarded unless complete.
class VoxDownload : public QObject {
    Q_OBJECT

public:
    // Starts at once. window parents the progress dialog and may be null.
    VoxDownload(const QUrl& address, QWidget* window);
    ~VoxDownload() override;

    // $XDG_CACHE_HOME/Corvane Software/Auralis2000
    static QString CacheFolder();

Q_SIGNALS:
    void Converted(const QString& waveFile);
    void Failed(const QString& reason);

private:
    void Start();
    void Receive();
    void Finish();
    void Fail(const QString& reason);

    QUrl address_;
    QSaveFile vox_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    QProgressDialog* progress_;
    QString refusal_;
};
