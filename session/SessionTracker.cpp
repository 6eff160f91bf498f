#include "SessionTracker.h"

#include "MediaPlayerControl.h"
#include "Redaction.h"
#include "ResumeRules.h"
#include "StateFile.h"
#include "TranscriptionOptions.h"

#include <QTimer>
#include <utility>

SessionTracker::SessionTracker(MediaPlayerControl& player, StateFile& file,
                               std::function<TranscriptionOptions()> options, QObject* parent)
    : QObject(parent), player_(player), file_(file), options_(std::move(options)),
      tmrKeepPosition_(new QTimer(this)) {
    tmrKeepPosition_->setObjectName(QStringLiteral("tmrKeepPosition"));
    tmrKeepPosition_->setInterval(KeepIntervalMs);
    connect(tmrKeepPosition_, &QTimer::timeout, this, &SessionTracker::KeepPosition);
    connect(&player_, &MediaPlayerControl::DurationChanged, this,
            [this](double, double duration) { Loaded(duration); });
    connect(&player_, &MediaPlayerControl::PositionChanged, this, &SessionTracker::KeepPosition);
    connect(&player_, &MediaPlayerControl::PlayStateChanged, this,
            &SessionTracker::PlayStateChanged);
}

SessionTracker::~SessionTracker() {
    KeepPosition();
}

void SessionTracker::NameOpened(const QString& name) {
    KeepPosition();
    loaded_.reset();
    lastKept_.reset();
    const std::optional<FileKey> key = FileKey::Of(name);
    // A password in an address is never written to the state file.
    opening_ = Opened{key ? key->path : Redaction::WithoutPasswords(name), key};
}

void SessionTracker::OpenFailed() {
    if (const std::optional<Opened> failed = std::exchange(opening_, std::nullopt))
        ForgetRecent(failed->name);
}

QStringList SessionTracker::RecentNames() const {
    return file_.Read().Recent();
}

void SessionTracker::ForgetRecent(const QString& name) {
    file_.Update([&name](SessionState& state) { state.RemoveRecent(name); });
}

void SessionTracker::KeepPosition() {
    const double position = player_.CurrentPosition();
    if (!loaded_ || !loaded_->key || !options_().resume || lastKept_ == position)
        return;
    if (file_.Update(
            [this, position](SessionState& state) { state.KeepPosition(*loaded_->key, position); }))
        lastKept_ = position;
}

void SessionTracker::Loaded(double duration) {
    if (!opening_ || duration <= 0)
        return;
    loaded_ = std::exchange(opening_, std::nullopt);
    file_.Update([this](SessionState& state) { state.AddRecent(loaded_->name); });
    const TranscriptionOptions options = options_();
    if (!options.resume || !loaded_->key)
        return;
    const std::optional<double> kept = file_.Read().PositionOf(*loaded_->key);
    if (!kept)
        return;
    if (const std::optional<double> at =
            ResumeRules::ResumeAt(*kept, duration, options.backstepSeconds))
        player_.SetCurrentPosition(*at);
}

void SessionTracker::PlayStateChanged(qint32 state) {
    if (state == MediaPlayerControl::Playing) {
        tmrKeepPosition_->start();
        return;
    }
    tmrKeepPosition_->stop();
    if (state == MediaPlayerControl::Paused)
        KeepPosition();
}
