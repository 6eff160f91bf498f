/*
 * Holds the bus names that calls to the desktop portal and subscriptions to its signals are
 * addressed with.
 */
#pragma once

#include <QString>

// Names of the desktop portal's D-Bus service, in one place.
namespace PortalNames {

inline const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The object path of a single request or session differs each time, so only the interface is fixed
// here.
inline const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
inline const QString GlobalShortcutsInterface =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
inline const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace PortalNames
