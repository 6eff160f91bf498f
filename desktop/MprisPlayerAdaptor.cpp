/*
 * Answers the desktop's media controls by translating each property read or call into the player's
 * terms. Reads go straight to the player or the rate list, with nothing cached, so a getter gives
 * the state at the moment it is asked. Writes and calls are checked first, since clients can send
 * anything, and then go on to the action table, the context's functions or, for the volume, the
 * player itself. Bus times are in microseconds and the player's in seconds; bus volume is a
 * fraction and the player's a percentage.
 */
#include "MprisPlayerAdaptor.h"

#include "ActionTable.h"
#include "MediaPlayerControl.h"
#include "MprisValues.h"
#include "PlayRate.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

constexpr double MicrosecondsPerSecond = 1e6;

} // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* object, const MprisContext& context)
    : QDBusAbstractAdaptor(object), context_(context) {
}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    const MediaPlayerControl& player = context_.player;
    return MprisValues::PlaybackStatus(player.PlayState(), !player.FileName().isEmpty(),
                                       player.CurrentPosition(), player.Duration());
}

double MprisPlayerAdaptor::Rate() const {
    return PlayRate::RateOf(context_.rateText());
}

void MprisPlayerAdaptor::SetRate(double rate) {
    // NaN compares false with everything, so it would slip past the test for 0 and reach
    // NearestRateItem, which cannot take it.
    if (std::isnan(rate))
        return;
    if (rate <= 0)
        context_.actions.Run(ActionTable::Pause);
    else
        context_.chooseRate(MprisValues::NearestRateItem(rate));
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return MprisValues::Metadata(context_.player.FileName(), context_.player.Duration());
}

double MprisPlayerAdaptor::Volume() const {
    return context_.player.Volume() / 100.0;
}

void MprisPlayerAdaptor::SetVolume(double volume) {
    // std::clamp passes NaN through, and rounding that to an integer gives no defined value.
    if (std::isnan(volume))
        return;
    // 0.456 becomes 46, and both 1.7 and infinity become 100.
    context_.player.SetVolume(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
    Q_EMIT Changed();
}

qlonglong MprisPlayerAdaptor::Position() const {
    return MprisValues::Microseconds(context_.player.CurrentPosition());
}

double MprisPlayerAdaptor::MinimumRate() const {
    return MprisValues::MinimumRate();
}

double MprisPlayerAdaptor::MaximumRate() const {
    return MprisValues::MaximumRate();
}

bool MprisPlayerAdaptor::Loaded() const {
    return !context_.player.FileName().isEmpty();
}

void MprisPlayerAdaptor::Pause() {
    context_.actions.Run(ActionTable::Pause);
}

void MprisPlayerAdaptor::PlayPause() {
    context_.actions.Run(ActionTable::PlayPause);
}

void MprisPlayerAdaptor::Stop() {
    if (!Loaded())
        return;
    // Pausing first keeps playback from running on from the beginning; standing at 0 is also what
    // makes PlaybackStatus read "Stopped" rather than "Paused".
    context_.actions.Run(ActionTable::Pause);
    context_.actions.Run(ActionTable::Beginning);
}

void MprisPlayerAdaptor::Play() {
    context_.actions.Run(ActionTable::Play);
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    // The offset is relative and may be negative: -5000000 at 12 s goes to 7 s.
    if (Loaded())
        context_.actions.GoTo(context_.player.CurrentPosition() +
                              double(offset) / MicrosecondsPerSecond);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    const QString name = context_.player.FileName();
    const double seconds = double(position) / MicrosecondsPerSecond;
    const double duration = context_.player.Duration();
    // The track id guards against a client that still means the file loaded before. With the
    // duration unknown (0), the upper limit is not checked.
    if (name.isEmpty() || trackId != MprisValues::TrackId(name) || seconds < 0 ||
        (duration > 0 && seconds > duration))
        return;
    context_.actions.GoTo(seconds);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    const QUrl url(uri, QUrl::StrictMode);
    // A local file is handed on as a plain path, a web address as the text that came in. QUrl
    // lowercases the scheme, so "HTTP" passes too.
    if (url.isLocalFile())
        context_.open(url.toLocalFile());
    else if (url.isValid() && (url.scheme() == QLatin1String("http") ||
                               url.scheme() == QLatin1String("https")))
        context_.open(uri);
}
