#pragma once

#include <QProcessEnvironment>

// What kind of desktop session the program runs in, as its environment and platform tell it.
namespace DesktopSession {

// A Wayland session (XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set), also where this program
// itself runs on the session's X server (XWayland): X11 key grabs then see keys only while an X11
// window has the focus, never while the typist writes in a Wayland program.
bool IsWayland(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The offscreen and minimal platforms the tests run on: no typist to tell anything, no desktop to
// ask for keys.
bool IsTestPlatform();

} // namespace DesktopSession
