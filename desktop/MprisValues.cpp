/*
 * Converts the player's names, times and states to the forms MPRIS clients expect, keeping no
 * state of its own. Names go through AddressOf before they are used in metadata or a track id, so
 * both rest on the same address without its password. The rate functions take their limits and
 * choices from PlayRate::Items.
 */
#include "MprisValues.h"

#include "Addresses.h"
#include "MediaPlayerControl.h"
#include "PlayRate.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace MprisValues {

namespace {

const QString TrackIdPrefix = QStringLiteral("/org/corvane/Auralis2000/track/t");

// The name as an address, without its password: all that leaves the program over the bus.
QUrl AddressOf(const QString& name) {
    // A relative local name is completed from the current directory, as a file address needs a
    // full path.
    QUrl url =
        Addresses::IsWebAddress(name)
            ? QUrl(name)
            : QUrl::fromLocalFile(QFileInfo(Addresses::LocalFileOf(name)).absoluteFilePath());
    url.setPassword({});
    return url;
}

QString Encoded(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

double MinimumRate() {
    // Relies on the list being filled and running from slowest to fastest.
    return PlayRate::RateOf(PlayRate::Items.first());
}

double MaximumRate() {
    return PlayRate::RateOf(PlayRate::Items.last());
}

QString NearestRateItem(double rate) {
    // Without the clamp, infinity would be equally far from every item and the first, the slowest,
    // would win.
    const double within = std::clamp(rate, MinimumRate(), MaximumRate());
    const auto distance = [within](const QString& item) {
        return std::abs(PlayRate::RateOf(item) - within);
    };
    // On a tie min_element keeps the earlier item of the list.
    return *std::min_element(
        PlayRate::Items.cbegin(), PlayRate::Items.cend(),
        [&distance](const QString& a, const QString& b) { return distance(a) < distance(b); });
}

QString PlaybackStatus(int playState, bool loaded, double position, double duration) {
    // A seek to the beginning lands on 0 exactly; the end may read as the last packet's start.
    constexpr double AtBeginning = 0.001;
    constexpr double AtEnd = 0.25;
    if (playState == MediaPlayerControl::Playing)
        return QStringLiteral("Playing");
    const bool atBeginning = position < AtBeginning;
    // In a 60 s file, stopped at 59.8 s counts as ended (59.8 > 59.75), but at 59.5 s it is still
    // "Paused". A file of unknown length (0) never counts as ended.
    const bool ended = playState == MediaPlayerControl::Stopped && duration > 0 &&
                       position > duration - AtEnd;
    return loaded && !atBeginning && !ended ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

qint64 Microseconds(double seconds) {
    // Rounds to the nearest rather than cutting off: 1.5 s gives 1500000.
    return std::llround(seconds * 1e6);
}

QDBusObjectPath TrackId(const QString& name) {
    // An object path allows only letters, digits, '_' and '/', so the address cannot be used as it
    // is; hex digits can. Sixteen of them keep 64 bits of the hash.
    const QByteArray digest =
        QCryptographicHash::hash(Encoded(AddressOf(name)).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDBusObjectPath(TrackIdPrefix + QString::fromLatin1(digest));
}

QVariantMap Metadata(const QString& name, double duration) {
    if (name.isEmpty())
        return {};
    const QUrl url = AddressOf(name);
    const QString address = Encoded(url);
    // Empty for an address that ends in a slash; the whole address then serves as title.
    const QString title = url.fileName();
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId(name))},
        {QStringLiteral("xesam:title"), title.isEmpty() ? address : title},
        {QStringLiteral("xesam:url"), address},
    };
    // An unknown length is left out, so that no client shows a file of length 0.
    if (duration > 0)
        metadata.insert(QStringLiteral("mpris:length"), Microseconds(duration));
    return metadata;
}

} // namespace MprisValues
