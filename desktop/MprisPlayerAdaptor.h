#pragma once

#include "MprisContext.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

// org.mpris.MediaPlayer2.Player on the service's object: the desktop's media keys and controls.
// Commands run through the action table, Seek and SetPosition through its GoTo (kept within the
// file, as the other jumps are); SetPosition for a track id that is not the loaded one, or past
// the end, does nothing. Stop pauses and goes to the beginning. There is one track: Next and
// Previous do nothing. Writing Rate selects the rate list's nearest item (0 or less pauses
// instead). Volume 0 to 1 is the player's volume 0 to 100 % (louder counts as 1). OpenUri opens
// a file: or http(s): address through the opening routine and ignores any other.
//
// The getters read the player when asked; nothing here tells the bus of a change (the service
// does). Lives on the GUI thread; QtDBus calls it there.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ Loaded)
    Q_PROPERTY(bool CanPause READ Loaded)
    Q_PROPERTY(bool CanSeek READ Loaded)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    MprisPlayerAdaptor(QObject* object, const MprisContext& context);

    QString PlaybackStatus() const;
    double Rate() const;
    void SetRate(double rate);
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    qlonglong Position() const;
    double MinimumRate() const;
    double MaximumRate() const;
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    bool Loaded() const;
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next() {}
    void Previous() {}
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

Q_SIGNALS:
    // A property changed that no player notification tells of (the volume).
    void Changed();
    // The position in microseconds after a jump.
    void Seeked(qlonglong position);

private:
    const MprisContext& context_;
};
