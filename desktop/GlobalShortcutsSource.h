#pragma once

#include "DesktopShortcut.h"

#include <QMap>
#include <QObject>
#include <QString>

// Keys that the desktop itself hands to this program while any program has the focus (the
// GlobalShortcuts portal on Wayland). DesktopKeys talks to this interface; tests give it a fake.
// Lives on the GUI thread.
class GlobalShortcutsSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks the desktop for these shortcuts; returns at once. Exactly one of Bound or Unavailable
    // follows, from the event loop. Called once.
    virtual void Bind(const QList<DesktopShortcut>& shortcuts) = 0;

Q_SIGNALS:
    // The desktop answered: id -> the key as the desktop describes it (empty when it did not
    // say, or the typist left the shortcut without a key) for each shortcut it bound. A
    // shortcut missing here was not bound; the map may be empty.
    void Bound(const QMap<QString, QString>& triggers);
    // The typist pressed the key of a bound shortcut: its id.
    void Activated(const QString& id);
    // The desktop cannot give these keys: no portal, an error, a refusal or no answer in time.
    // reason is one sentence for the typist.
    void Unavailable(const QString& reason);
};
