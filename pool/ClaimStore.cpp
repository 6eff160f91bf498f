#include "ClaimStore.h"

#include "PoolPaths.h"
#include "ShareFile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <cerrno>
#include <unistd.h>

namespace {

// How often a claim is created again when the share says it exists but it has gone by the time
// it is read (a name cached by this machine, or a claim given up in between).
constexpr int CreateAttempts = 3;

QString ClaimPath(const QString& dictation) {
    return PoolPaths::For(dictation, PoolPaths::Claims, PoolPaths::ClaimSuffix);
}

QByteArray Encode(const QString& typist, const QString& run) {
    const QJsonObject claim{{PoolPaths::ProgramKey, PoolPaths::Program},
                            {QStringLiteral("typist"), typist},
                            {QStringLiteral("run"), run}};
    return QJsonDocument(claim).toJson(QJsonDocument::Compact);
}

// What a claim file says and when it was last renewed.
struct Found {
    int error = 0;
    QString typist;
    QString run;
    qint64 modified = 0;
};

Found ReadClaim(const QString& path) {
    const ShareFile::Content content = ShareFile::Read(path);
    Found found{content.error, {}, {}, content.modified};
    const QJsonObject claim = QJsonDocument::fromJson(content.bytes).object();
    if (claim.value(PoolPaths::ProgramKey).toString() == PoolPaths::Program) {
        found.typist = claim.value(QStringLiteral("typist")).toString();
        found.run = claim.value(QStringLiteral("run")).toString();
    }
    return found;
}

// now: the share's clock, asked only when it is needed (it costs a write on the share).
template <typename Clock>
ClaimStore::Claim Judge(const Found& found, const QString& runId, Clock now) {
    ClaimStore::Claim claim;
    claim.typist = found.typist;
    claim.ours = !found.run.isEmpty() && found.run == runId;
    if (!claim.ours) {
        const std::optional<qint64> time = now();
        claim.stale = time && *time - found.modified > ClaimStore::StaleSeconds;
    }
    return claim;
}

ClaimStore::Claim JudgeIn(const QString& folder, const Found& found, const QString& runId) {
    return Judge(found, runId, [&] { return ShareFile::Now(folder, PoolPaths::Runs, runId); });
}

ClaimStore::Result Failed(const QString& folder, int error) {
    if (error == EROFS || error == EACCES) {
        return {ClaimStore::Outcome::Failed,
                {},
                QCoreApplication::translate(
                    "ClaimStore", "The folder %1 is read-only: dictations there cannot be claimed.")
                    .arg(folder)};
    }
    return {ClaimStore::Outcome::Failed,
            {},
            QCoreApplication::translate("ClaimStore",
                                        "Dictations in the folder %1 cannot be claimed: %2.")
                .arg(folder, qt_error_string(error))};
}

QString NewRunId() {
    return QSysInfo::machineHostName() + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
           ShareFile::RandomDigits();
}

} // namespace

ClaimStore::ClaimStore(const QString& typist) : typist_(typist), runId_(NewRunId()) {
}

ClaimStore::~ClaimStore() {
    for (const QString& path : Held())
        Release(path);
}

ClaimStore::Result ClaimStore::Acquire(const QString& path) {
    const QString folder = PoolPaths::Watched(path);
    if (const int error = ShareFile::MakePoolFolder(folder, PoolPaths::Claims))
        return Failed(folder, error);
    const QString claimPath = ClaimPath(path);
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const int created = ShareFile::CreateExclusive(claimPath, Encode(typist_, runId_));
        if (created == 0) {
            held_.append(path);
            return {Outcome::Claimed, typist_, {}};
        }
        // A name taken is EEXIST, except where two machines create it at once over sftp, which
        // has no such answer: sshfs reports the loser's general failure as EPERM. Whether a
        // claim can be read tells.
        const Found found = ReadClaim(claimPath);
        if (found.error == ENOENT && created == EEXIST)
            continue;
        if (found.error)
            return Failed(folder, created == EEXIST ? found.error : created);
        const Claim claim = JudgeIn(folder, found, runId_);
        if (claim.ours) {
            if (!held_.contains(path))
                held_.append(path);
            return {Outcome::Claimed, typist_, {}};
        }
        return {claim.stale ? Outcome::Stale : Outcome::Taken, claim.typist, {}};
    }
    // Claims made and given up faster than they can be read: someone is working there.
    return {Outcome::Taken, {}, {}};
}

ClaimStore::Result ClaimStore::TakeOver(const QString& path) {
    const QString folder = PoolPaths::Watched(path);
    const QString claimPath = ClaimPath(path);
    const Found found = ReadClaim(claimPath);
    if (found.error == ENOENT)
        return Acquire(path);
    if (found.error)
        return Failed(folder, found.error);
    const Claim seen = JudgeIn(folder, found, runId_);
    if (seen.ours || !seen.stale)
        return Acquire(path);

    // Of two runs taking over at once only one can move the claim; the other finds it gone.
    const QString aside = claimPath + QLatin1Char('.') + runId_ + QStringLiteral(".takeover");
    if (const int error = ShareFile::Rename(claimPath, aside))
        return error == ENOENT ? Acquire(path) : Failed(folder, error);
    const Found moved = ReadClaim(aside);
    const Claim claim = JudgeIn(folder, moved, runId_);
    // What was moved may be another claim than the one judged: a run that took over first has
    // made a new one. Its time cannot tell: this machine may still hold the old file's time
    // under the moved name.
    const bool judged = moved.error == 0 && moved.run == found.run && moved.typist == found.typist;
    if (!judged || !claim.stale) {
        // Its run gets it back, unless the name has been claimed meanwhile. A share without
        // hard links gets it back by a rename.
        const int linked = ShareFile::Link(aside, claimPath);
        if (linked == 0 || linked == EEXIST)
            ShareFile::Remove(aside);
        else
            ShareFile::Rename(aside, claimPath);
        return {Outcome::Taken, moved.typist, {}};
    }
    ShareFile::Remove(aside);
    return Acquire(path);
}

void ClaimStore::Release(const QString& path) {
    if (!held_.removeOne(path))
        return;
    const QString claimPath = ClaimPath(path);
    if (ReadClaim(claimPath).run == runId_)
        ShareFile::Remove(claimPath);
}

QStringList ClaimStore::Renew() {
    QStringList lost;
    for (const QString& path : std::as_const(held_)) {
        const QString claimPath = ClaimPath(path);
        const Found found = ReadClaim(claimPath);
        // A share that cannot be reached just now has not taken the claim: it is renewed when
        // the share is back, or goes stale meanwhile.
        if (found.error != 0 && found.error != ENOENT)
            continue;
        if (found.error == ENOENT || found.run != runId_ ||
            ShareFile::Rewrite(claimPath, Encode(typist_, runId_)) == ENOENT)
            lost.append(path);
    }
    for (const QString& path : std::as_const(lost))
        held_.removeOne(path);
    return lost;
}

QStringList ClaimStore::Held() const {
    return held_;
}

QHash<QString, ClaimStore::Claim> ClaimStore::ClaimsIn(const QString& folder,
                                                       const QString& runId) {
    QHash<QString, Claim> claims;
    const QString claimsFolder = ClaimFolder(folder);
    QStringList names;
    ShareFile::List(claimsFolder, names);
    std::optional<std::optional<qint64>> now;
    const auto clock = [&]() -> std::optional<qint64> {
        if (runId.isEmpty())
            return std::nullopt;
        if (!now)
            now = ShareFile::Now(folder, PoolPaths::Runs, runId);
        return *now;
    };
    for (const QString& name : std::as_const(names)) {
        if (!name.endsWith(PoolPaths::ClaimSuffix))
            continue;
        // A listing may still name a claim given up on another machine; it cannot be read.
        const Found found = ReadClaim(claimsFolder + QLatin1Char('/') + name);
        if (found.error == 0)
            claims.insert(name.chopped(PoolPaths::ClaimSuffix.size()), Judge(found, runId, clock));
    }
    return claims;
}

QString ClaimStore::ClaimFolder(const QString& folder) {
    return PoolPaths::In(folder, PoolPaths::Claims);
}
