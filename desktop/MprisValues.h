#pragma once

#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

// How the player's state reads on the desktop's media controls: pure conversions, no bus.
namespace MprisValues {

// The slowest and fastest items of the rate list, as numbers.
double MinimumRate();
double MaximumRate();

// The rate list's item nearest to rate (a rate outside the list's range, infinities too, picks
// its end). Not for NaN.
QString NearestRateItem(double rate);

// "Playing", "Paused" or "Stopped" for a MediaPlayerControl play state: a loaded file that is
// not playing is "Paused" unless it stands at its beginning or has ended.
QString PlaybackStatus(int playState, bool loaded, double position, double duration);

// Seconds as whole microseconds, the bus's unit for positions and lengths.
qint64 Microseconds(double seconds);

// The track id of a loaded name: the same name (less any password) always gives the same id,
// another name another one.
QDBusObjectPath TrackId(const QString& name);

// The metadata of a loaded name: its track id, its length when known (duration > 0), its file
// name part as title and its address; an address's password is left out. Empty for no name.
QVariantMap Metadata(const QString& name, double duration);

} // namespace MprisValues
