#pragma once

#include "ClaimStore.h"
#include "FolderSource.h"
#include "SharedMarks.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

class QTimer;

// What the typists of a pool share in the watched folders, as this program last read it: who has
// claimed which dictation, and the shared marks (done, urgent, note). Read every PollMs on a
// worker, so that a slow or vanished share never holds up the window; a folder whose pool
// folders have not changed for a while costs two stats. Claims are made, renewed
// and given up through Claims(), on the GUI thread. GUI thread.
class SharedFolders : public QObject {
    Q_OBJECT

public:
    static constexpr int PollMs = 3000;

    // typist: the name this program's claims carry.
    explicit SharedFolders(const QString& typist, QObject* parent = nullptr);
    // Waits for a poll under way; gives up every claim held.
    ~SharedFolders() override;

    // The watched folders; read at once.
    void SetFolders(const QStringList& folders);
    // The timer's work, callable by hand: starts reading the folders on the worker, unless a
    // read is under way; Changed follows when anything differs.
    void Poll();
    // Whether a read is under way, until what it read has been taken in (tests wait for it).
    bool Polling() const { return polling_; }

    ClaimStore& Claims() { return claims_; }
    // As last read; nothing for a dictation without one.
    std::optional<ClaimStore::Claim> ClaimOf(const QString& path) const;
    std::optional<SharedMark> MarkOf(const QString& path) const;
    // Writes a dictation's shared mark (and keeps it as read, at once); why not, for the
    // typist, or empty.
    QString WriteMark(const QString& path, const SharedMark& mark);

Q_SIGNALS:
    // The claims or marks of a folder differ from the last read.
    void Changed();

private:
    struct Stamps {
        qint64 claims = -1;
        qint64 marks = -1;
        friend bool operator==(const Stamps& a, const Stamps& b) {
            return a.claims == b.claims && a.marks == b.marks;
        }
    };
    struct Read {
        QString folder;
        Stamps stamps;
        QHash<QString, ClaimStore::Claim> claims;
        QHash<QString, SharedMark> marks;
    };
    struct Kept {
        Stamps stamps;
        // Polls left at which the folder is read although its stamps stay the same: a share
        // shows a folder's new time before its new names (see FolderSource::RereadPolls).
        int rereads = FolderSource::RereadPolls;
        QHash<QString, ClaimStore::Claim> claims;
        QHash<QString, SharedMark> marks;
    };
    // Blocks on the share; on the worker.
    static QList<Read> ReadFolders(const QHash<QString, Kept>& before, const QString& runId);
    void Apply(const QList<Read>& reads);

    ClaimStore claims_;
    QStringList folders_;
    QHash<QString, Kept> kept_;
    QTimer* timer_;
    QFutureWatcher<QList<Read>> poll_;
    bool polling_ = false;
};
