#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Which typist is working on which dictation of a shared folder. Each shared folder has a hidden
// folder of the pool (PoolFolder) with a claim file per dictation being typed, made by an
// exclusive create (atomic on NFS, SMB and sftp alike; never a check then a write). A claim
// names its typist and this run, is renewed by rewriting it (the share stamps its time), and is
// removed when given up. Whether a claim is stale is judged by the share's own clock: the time of
// a small file this run has just written there (in the pool folder's runs/, removed at once),
// never the local clock (machines disagree). A machine may see another's change a little late
// (sshfs keeps names and listings up to 20 s, NFS attributes up to a minute): well inside
// StaleSeconds - RenewSeconds, and never in the exclusive create or the rename, which the share
// itself decides.
// Acquire, TakeOver, Release and Renew block on the share; GUI thread. ClaimsIn: any thread.
class ClaimStore {
public:
    // The pool's hidden folder inside each watched folder.
    static inline const QString PoolFolder = QStringLiteral(".auralis2000");
    // A claim is renewed this often while its dictation is loaded; one not renewed for
    // StaleSeconds by the share's clock belongs to a program that has stopped (a crashed
    // machine) and may be taken over once the typist confirms.
    static constexpr int RenewSeconds = 30;
    static constexpr int StaleSeconds = 180;

    // What a claim file says, as read.
    struct Claim {
        // The claiming typist's name; empty when the file is not a readable claim of this
        // program (garbage, another program's, still being written).
        QString typist;
        // This run holds it.
        bool ours = false;
        // Not renewed for StaleSeconds by the share's clock; false when that cannot be told (a
        // share this run cannot write to).
        bool stale = false;

        friend bool operator==(const Claim& a, const Claim& b) {
            return a.typist == b.typist && a.ours == b.ours && a.stale == b.stale;
        }
    };

    enum class Outcome {
        // This run holds the claim now (also when it already did).
        Claimed,
        // Another run's live claim: typist says whose (empty for a claim that cannot be read).
        Taken,
        // Another run's claim, not renewed: TakeOver may take it once the typist agrees.
        Stale,
        // No claim can be made: problem says why, for the typist (a read-only share, a share
        // that has gone, a full disk).
        Failed,
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString typist;
        QString problem;
    };

    // typist: the Typist Name setting. Each object is a run of its own (a new run id).
    explicit ClaimStore(const QString& typist);
    // Gives up every claim still held.
    ~ClaimStore();
    ClaimStore(const ClaimStore&) = delete;
    ClaimStore& operator=(const ClaimStore&) = delete;

    // Claims the dictation at path (a file directly in a watched folder).
    Result Acquire(const QString& path);
    // Removes another run's stale claim (atomically: of two runs taking over at once, one wins;
    // a claim renewed meanwhile is left alone: Taken) and claims the dictation.
    Result TakeOver(const QString& path);
    // Gives up this run's claim on path; another's is left. Nothing held: nothing happens.
    void Release(const QString& path);
    // Renews every claim held. Returns the paths whose claims have been lost (removed or taken
    // over by another run meanwhile); they are no longer held.
    QStringList Renew();
    QStringList Held() const;
    // The typist's name as claims carry it. A new name reaches the claims held at their next
    // renewal.
    QString Typist() const { return typist_; }
    void SetTypist(const QString& typist) { typist_ = typist; }

    // The claims in a watched folder, by the dictation's file name. runId: the reading run's
    // (RunId()), to tell its own claims; empty for a reader that writes nothing (Auralis2000
    // --list): stale is then false. Blocks on the share; any thread.
    static QHash<QString, Claim> ClaimsIn(const QString& folder, const QString& runId);
    QString RunId() const { return runId_; }
    // The folder of a watched folder's claim files (whose time changes with every claim made
    // or given up: a poll compares it first).
    static QString ClaimFolder(const QString& folder);

private:
    QString typist_;
    QString runId_;
    QStringList held_;
};
