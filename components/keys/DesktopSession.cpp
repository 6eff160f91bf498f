/*
 * Answers from two environment variables and from Qt's platform name, keeping no state.
 */
#include "DesktopSession.h"

#include <QGuiApplication>

namespace DesktopSession {

bool IsWayland(const QProcessEnvironment& environment) {
    // Either sign is enough; a WAYLAND_DISPLAY set to nothing counts as unset.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland") ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool IsTestPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

} // namespace DesktopSession
