/*
 * Polls the pool folders on a worker and keeps the result for lookups on the GUI thread. Poll
 * copies what is kept and starts ReadFolders, which touches no member; the finished signal brings
 * its result to Apply, which updates kept_ and emits Changed once if claims or marks differ.
 * polling_ stays set from the start of a read until Apply, so reads never overlap and kept_ needs
 * no lock. WriteMark puts a mark on the share and into kept_ without waiting for a poll.
 */
#include "SharedFolders.h"

#include "ShareFile.h"

#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent>

namespace {

// The time of a folder of the pool, in ms; -1 when it is not there (yet) or cannot be read.
qint64 StampOf(const QString& folder) {
    return ShareFile::FolderTime(folder).value_or(-1);
}

QString NameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

QString FolderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

SharedFolders::SharedFolders(const QString& typist, QObject* parent)
    : QObject(parent), claims_(typist), timer_(new QTimer(this)) {
    timer_->setInterval(PollMs);
    connect(timer_, &QTimer::timeout, this, &SharedFolders::Poll);
    connect(&poll_, &QFutureWatcher<QList<Read>>::finished, this,
            [this] { Apply(poll_.result()); });
}

SharedFolders::~SharedFolders() {
    poll_.waitForFinished();
}

void SharedFolders::SetFolders(const QStringList& folders) {
    folders_ = folders;
    // Folders that stay keep their last claims and marks, so lookups go on answering until the
    // next read.
    kept_.removeIf([&folders](const auto& item) { return !folders.contains(item.key()); });
    if (folders_.isEmpty())
        timer_->stop();
    else
        timer_->start();
    Poll();
}

void SharedFolders::Poll() {
    if (polling_ || folders_.isEmpty())
        return;
    polling_ = true;
    QHash<QString, Kept> before;
    for (const QString& folder : folders_)
        before.insert(folder, kept_.value(folder));
    poll_.setFuture(QtConcurrent::run(&SharedFolders::ReadFolders, before, claims_.RunId()));
}

QList<SharedFolders::Read> SharedFolders::ReadFolders(const QHash<QString, Kept>& before,
                                                      const QString& runId) {
    QList<Read> reads;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString& folder = it.key();
        // The stamps are taken before the contents: a change made during the read then leaves a
        // newer time than the one kept, and the next poll sees it.
        const Stamps stamps{StampOf(ClaimStore::ClaimFolder(folder)),
                            StampOf(SharedMarks::MarkFolder(folder))};
        if (stamps == it->stamps && it->rereads <= 0)
            continue;
        Read read{folder, stamps, ClaimStore::ClaimsIn(folder, runId), {}};
        // Marks that cannot be read now stay as last read: a share that has gone for a while
        // marks nothing wrongly.
        QString error;
        read.marks = SharedMarks::Read(folder, error);
        if (!error.isEmpty())
            read.marks = it->marks;
        reads.append(read);
    }
    return reads;
}

void SharedFolders::Apply(const QList<Read>& reads) {
    polling_ = false;
    bool changed = false;
    for (const Read& outcome : reads) {
        // SetFolders may have dropped the folder while the worker read it; kept_[] below would
        // bring it back.
        if (!folders_.contains(outcome.folder))
            continue;
        Kept& kept = kept_[outcome.folder];
        // A new stamp refills the count, an equal one uses up one poll. If RereadPolls were 2, a
        // change would be read when seen, again at the next two polls (2 to 1, 1 to 0), and then
        // skipped.
        kept.rereads = kept.stamps == outcome.stamps ? kept.rereads - 1 : FolderSource::RereadPolls;
        kept.stamps = outcome.stamps;
        if (kept.claims != outcome.claims || kept.marks != outcome.marks)
            changed = true;
        kept.claims = outcome.claims;
        kept.marks = outcome.marks;
    }
    if (changed)
        Q_EMIT Changed();
}

std::optional<ClaimStore::Claim> SharedFolders::ClaimOf(const QString& path) const {
    const auto kept = kept_.constFind(FolderOf(path));
    if (kept == kept_.cend())
        return std::nullopt;
    const auto claim = kept->claims.constFind(NameOf(path));
    return claim == kept->claims.cend() ? std::nullopt : std::make_optional(*claim);
}

std::optional<SharedMark> SharedFolders::MarkOf(const QString& path) const {
    const auto kept = kept_.constFind(FolderOf(path));
    if (kept == kept_.cend())
        return std::nullopt;
    const auto mark = kept->marks.constFind(NameOf(path));
    return mark == kept->marks.cend() ? std::nullopt : std::make_optional(*mark);
}

QString SharedFolders::WriteMark(const QString& path, const SharedMark& mark) {
    if (const QString problem = SharedMarks::Write(path, mark); !problem.isEmpty())
        return problem;
    kept_[FolderOf(path)].marks.insert(NameOf(path), mark);
    return {};
}
