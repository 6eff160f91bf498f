#pragma once

#include "AtomicFile.h"
#include "VVTools.h"

#include <QObject>
#include <QUrl>
#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QWidget;

// Converts a VOX file to WAVE on a worker thread, showing a progress dialog the typist can cancel
// (it does not hold up the window): a local file (a path or a file: address) beside itself, a
// file at an http or https address after fetching it into the per-user cache folder, where its
// WAVE file goes. Runs on the GUI thread without blocking it; downloaded data goes to disk as it
// arrives, so memory stays small whatever the size. The dialog stays up until the WAVE file is
// there. Exactly one of Converted and Failed follows, or neither after a cancel; then the object
// deletes itself. Nothing partial is ever left, and a download is kept under a name of its own
// until converted, so a cancelled one never touches a later download of the same address.
class VoxDownload : public QObject {
    Q_OBJECT

public:
    struct Limits {
        // Larger downloads are refused as they arrive.
        qint64 maxBytes = VVTools::MaxVoxBytes;
        // A transfer that receives nothing for this long ends as a server that did not answer.
        int stallMs = 30000;
    };

    // Starts from the event loop. window parents the progress dialog and may be null.
    VoxDownload(const QUrl& address, QWidget* window, const Limits& limits);
    VoxDownload(const QUrl& address, QWidget* window) : VoxDownload(address, window, Limits()) {}
    ~VoxDownload() override;

    // $XDG_CACHE_HOME/Corvane Software/Auralis2000
    static QString CacheFolder();

    // Stops at once, quietly: no signal follows, nothing is left in the cache (a conversion
    // already running finishes discarding its work on its thread), and the object deletes itself.
    void Cancel();

Q_SIGNALS:
    void Converted(const QString& waveFile);
    void Failed(const QString& reason);

private:
    void Start();
    void Receive();
    void Finish();
    // Converts vox into wave on a worker thread; removeVox: vox is this object's download.
    void Convert(const QString& vox, const QString& wave, bool removeVox);
    void Fail(const QString& reason);

    QUrl address_;
    Limits limits_;
    AtomicFile vox_;
    QString voxName_;
    QString waveName_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    QProgressDialog* progress_;
    QString refusal_;
    // Shared with the conversion's thread, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};
