#pragma once

#include "MprisContext.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class MprisPlayerAdaptor;

// The program on the desktop's media controls (MPRIS2): the service
// org.mpris.MediaPlayer2.Auralis2000 (with ".instance<pid>" appended when another copy holds that
// name) and the object /org/mpris/MediaPlayer2 with the interfaces org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player (see the two adaptors).
//
// Whatever changes the player's state (a key, a menu, the pedal, the player's own buttons, a
// media control), the service tells the bus: PropertiesChanged for the player's properties that
// differ from what was last told (status, rate, metadata, what it can do), Seeked after every
// jump the player reports. It learns of changes from the player's signals and, for the rate,
// from RateChanged.
//
// Without a session bus, or with both names taken, the program runs as it does without the
// service: Start says so and nothing else happens. Lives on the GUI thread.
class MprisService : public QObject {
    Q_OBJECT

public:
    static inline const QString BaseName = QStringLiteral("org.mpris.MediaPlayer2.Auralis2000");

    // Does not touch the bus; Start does.
    explicit MprisService(MprisContext context, QObject* parent = nullptr);
    ~MprisService() override;

    // Puts the object on bus and takes the service name. Waits for a few replies of the bus
    // itself (never of another program): call it once the window is shown. False when the bus is
    // not connected or no name can be taken; then the service stays off.
    bool Start(const QDBusConnection& bus = QDBusConnection::sessionBus());

    bool IsRunning() const { return bus_.has_value(); }
    // The service name taken; empty while not running.
    QString ServiceName() const { return serviceName_; }

public Q_SLOTS:
    // The main window calls this whenever its rate list's choice changes.
    void RateChanged();

private:
    bool TakeName(QDBusConnection& bus);
    // Tells the bus of the player's properties that changed since it was last told.
    void Refresh();
    void SendSeeked(double seconds);
    // The player interface's properties that are told when they change, as they are now: all
    // but Position, which clients follow through Seeked.
    QVariantMap Values() const;

    MprisContext context_;
    MprisPlayerAdaptor* player_;
    std::optional<QDBusConnection> bus_;
    QString serviceName_;
    // The values the bus was last told.
    QVariantMap told_;
};
