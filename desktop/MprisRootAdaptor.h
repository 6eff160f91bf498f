#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <functional>

// org.mpris.MediaPlayer2 on the service's object: who the player is and what it opens. Quitting
// is left to the typist (CanQuit is false): the program keeps the position on exit, but a media
// control should not close the window a transcript is being typed beside. Lives on the GUI
// thread; QtDBus calls it there.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    // raise is what Raise runs.
    MprisRootAdaptor(QObject* object, std::function<void()> raise);

    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const;
    // The types the desktop file opens.
    QStringList SupportedMimeTypes() const;

public Q_SLOTS:
    void Raise();
    void Quit() {}

private:
    std::function<void()> raise_;
};
