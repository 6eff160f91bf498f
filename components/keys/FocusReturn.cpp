/*
 * Remembers which X11 window had the focus and later asks for it to be focused again. Note takes
 * the window from the window manager's active-window property where a manager announces itself on
 * the root window, else from the server's input focus. GiveBack looks for a manager anew, so the
 * way back need not match the way the window was found. Both work over Qt's own X connection, and
 * the lookups wait for the server's replies.
 */
#include "FocusReturn.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

// XCB allocates replies with malloc, so free must release them, not delete.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* Connection() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Null on platforms other than X11, which makes Note and GiveBack do nothing there.
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    // The 0 above lets the server create an unknown atom, so None here means that the request
    // failed.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window a root window property names; nothing when it names none.
std::optional<xcb_window_t> WindowProperty(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, Root(connection),
                                                Atom(connection, name), XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // An unset property still brings a reply, with type None. The length check guards the
    // four-byte read below.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return window != XCB_WINDOW_NONE ? std::optional(window) : std::nullopt;
}

// Whether a window manager that keeps the active window (EWMH) runs.
bool HasWindowManager(xcb_connection_t* connection) {
    return WindowProperty(connection, "_NET_SUPPORTING_WM_CHECK").has_value();
}

bool IsShown(xcb_connection_t* connection, xcb_window_t window) {
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection,
                                        xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    // Viewable means that the window and all its ancestors are mapped. A window destroyed since
    // Note gives no reply and counts as not shown.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

FocusReturn FocusReturn::Note() {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || QGuiApplication::focusWindow() != nullptr)
        return FocusReturn(XCB_WINDOW_NONE);
    if (HasWindowManager(connection))
        return FocusReturn(WindowProperty(connection, "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE));
    const Owned<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    // None and PointerRoot are no window to go back to.
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return FocusReturn(XCB_WINDOW_NONE);
    // A focus of None is 0, the same value that stands for no window noted, so it needs no test.
    return FocusReturn(focus->focus);
}

void FocusReturn::GiveBack() const {
    xcb_connection_t* connection = Connection();
    if (window_ == XCB_WINDOW_NONE || connection == nullptr || !IsShown(connection, window_))
        return;
    if (HasWindowManager(connection)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = Atom(connection, "_NET_ACTIVE_WINDOW");
        // Source 2: a pager, which the window manager obeys.
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, Root(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // With PARENT, the focus passes to the closest viewable ancestor should this window later
        // stop being viewable.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    }
    // Without this the request could stay in XCB's output buffer.
    xcb_flush(connection);
}
