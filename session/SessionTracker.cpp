/*
 * Carries one opened name through three stages: opening_, then loaded_ once the player reports a
 * duration, then a resume if a position was kept. Player signals drive the rest: each jump keeps a
 * position in the store's memory, and pauses and the two timers pass through Settle, which also
 * flushes. waiting_ overrides the player's own position after a step back, and lastKept_ filters
 * out repeats. NameOpened must come before the load, because Loaded ignores a duration when
 * nothing is being opened.
 */
#include "SessionTracker.h"

#include "MediaPlayerControl.h"
#include "Redaction.h"
#include "ResumeRules.h"
#include "StateStore.h"
#include "TranscriptionOptions.h"

#include <QTimer>
#include <cmath>
#include <utility>

namespace {

// The player reports a position it was sent as it was sent; this only absorbs rounding.
constexpr double SamePositionSeconds = 0.001;

} // namespace

SessionTracker::SessionTracker(MediaPlayerControl& player, StateStore& store,
                               std::function<TranscriptionOptions()> options, QObject* parent)
    : QObject(parent), player_(player), store_(store), options_(std::move(options)),
      tmrKeepPosition_(new QTimer(this)), tmrSettle_(new QTimer(this)) {
    tmrKeepPosition_->setObjectName(QStringLiteral("tmrKeepPosition"));
    tmrKeepPosition_->setInterval(KeepIntervalMs);
    connect(tmrKeepPosition_, &QTimer::timeout, this, &SessionTracker::Settle);
    tmrSettle_->setObjectName(QStringLiteral("tmrSettle"));
    tmrSettle_->setSingleShot(true);
    tmrSettle_->setInterval(SettleMs);
    connect(tmrSettle_, &QTimer::timeout, this, &SessionTracker::Settle);
    connect(&player_, &MediaPlayerControl::DurationChanged, this,
            [this](double, double duration) { Loaded(duration); });
    connect(&player_, &MediaPlayerControl::PositionChanged, this,
            [this](double, double position) { PositionChanged(position); });
    connect(&player_, &MediaPlayerControl::PlayStateChanged, this,
            &SessionTracker::PlayStateChanged);
    connect(&store_, &StateStore::Ready, this, &SessionTracker::StoreReady);
}

SessionTracker::~SessionTracker() {
    // Reaches only the store's memory; the store writes it when it closes, which is why it must
    // still exist here.
    KeepPosition();
}

void SessionTracker::NameOpened(const QString& name) {
    // Must run before the resets below: it still needs loaded_, waiting_ and lastKept_ to keep the
    // previous file's position.
    Settle();
    loaded_.reset();
    lastKept_.reset();
    waiting_.reset();
    resumeWhenReady_.reset();
    const std::optional<FileKey> key = FileKey::Of(name);
    // A password in an address is never written to the state file.
    opening_ = Opened{key ? key->path : Redaction::WithoutPasswords(name), key};
}

void SessionTracker::OpenFailed() {
    // Taking the name out of opening_ makes a repeated failure, or one reported after the load, do
    // nothing.
    if (const std::optional<Opened> failed = std::exchange(opening_, std::nullopt))
        ForgetRecent(failed->name);
}

QStringList SessionTracker::RecentNames() const {
    return store_.State().Recent();
}

void SessionTracker::ForgetRecent(const QString& name) {
    store_.RemoveRecent(name);
    store_.Flush();
}

void SessionTracker::FileMoved(const QString& from, const QString& to) {
    const std::optional<FileKey> moved = FileKey::Of(to);
    const QString name = moved ? moved->path : to;
    for (std::optional<Opened>* opened : {&opening_, &loaded_})
        if (*opened && (*opened)->name == from)
            **opened = Opened{name, moved};
    store_.RenameRecent(from, name);
    store_.Flush();
}

void SessionTracker::SteppedBack(double from, double to) {
    // Set before keeping, so that a step from 60 to 57 keeps 60 and not 57.
    waiting_ = Waiting{to, from};
    KeepPosition();
}

void SessionTracker::KeepPosition() {
    if (!loaded_ || !loaded_->key || !options_().resume)
        return;
    const double position = waiting_ ? waiting_->position : player_.CurrentPosition();
    // An empty lastKept_ equals no position, so the first keep after an open goes through.
    if (lastKept_ == position)
        return;
    store_.KeepPosition(*loaded_->key, position);
    lastKept_ = position;
}

void SessionTracker::Settle() {
    tmrSettle_->stop();
    KeepPosition();
    store_.Flush();
}

void SessionTracker::Loaded(double duration) {
    // A duration of 0 or less leaves opening_ in place for a later, real one. Once loaded, further
    // duration changes find opening_ empty and cannot resume the file twice.
    if (!opening_ || duration <= 0)
        return;
    loaded_ = std::exchange(opening_, std::nullopt);
    store_.AddRecent(loaded_->name);
    store_.Flush();
    if (store_.IsReady())
        Resume(duration);
    else
        resumeWhenReady_ = duration;
}

void SessionTracker::Resume(double duration) {
    const TranscriptionOptions options = options_();
    if (!options.resume || !loaded_ || !loaded_->key)
        return;
    const std::optional<double> kept = store_.State().PositionOf(*loaded_->key);
    if (!kept)
        return;
    const std::optional<double> at =
        ResumeRules::ResumeAt(*kept, duration, options.backstepSeconds);
    if (!at)
        return;
    // Both are set before the seek, so a position reported from within it already finds them. With
    // 100 kept and a resume at 97, the report of 97 matches start, KeepPosition picks 100, and
    // that equals lastKept_, so nothing is stored.
    waiting_ = Waiting{*at, *kept};
    lastKept_ = *kept;
    player_.SetCurrentPosition(*at);
    Q_EMIT Resumed(*at);
}

void SessionTracker::StoreReady() {
    if (const std::optional<double> duration = std::exchange(resumeWhenReady_, std::nullopt))
        Resume(*duration);
}

void SessionTracker::PositionChanged(double position) {
    resumeWhenReady_.reset();
    // With start at 97, a report of 97.0005 still counts as waiting; 98 ends it, and from then on
    // the player's own position is kept.
    if (waiting_ && std::abs(position - waiting_->start) > SamePositionSeconds)
        waiting_.reset();
    KeepPosition();
    // Starting a running timer restarts it, so each jump puts the write off again.
    tmrSettle_->start();
}

void SessionTracker::PlayStateChanged(qint32 state) {
    if (state == MediaPlayerControl::Playing) {
        resumeWhenReady_.reset();
        waiting_.reset();
        tmrKeepPosition_->start();
        return;
    }
    tmrKeepPosition_->stop();
    if (state == MediaPlayerControl::Paused)
        Settle();
}
