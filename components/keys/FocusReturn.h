#pragma once

#include <cstdint>

// The window another program had the keyboard focus in when the program took it for a moment (a
// small dialog that a global key brought up while the typist wrote in their document), given
// back afterwards, so the typist goes on typing where they were. X11 only: elsewhere (Wayland)
// the desktop decides where the focus goes, and nothing is noted. GUI thread.
class FocusReturn {
public:
    // Notes the window that has the focus now, unless it is one of this program's (Qt then
    // gives the focus back to that itself) or there is none.
    static FocusReturn Note();

    // Gives the focus back to the noted window when it still shows: through the window manager
    // where there is one (as a pager asks, which focus-stealing prevention lets through), else
    // directly. Returns at once.
    void GiveBack() const;

private:
    explicit FocusReturn(std::uint32_t window) : window_(window) {}

    // 0 (X11's None): no window noted.
    std::uint32_t window_;
};
