// auralis-bench-first-map: starts a program on the X display of $DISPLAY and times, from the
// moment of the fork, the first map of a top-level window and, when a caption pattern is given,
// the first time a top-level window's caption (_NET_WM_NAME or WM_NAME) matches it. The display
// should have no other clients that map windows: the first top-level map is taken as the
// program's. Used by bench/startup; a watcher of the server's own events adds no polling delay.
//
// Usage: auralis-bench-first-map [--caption REGEX] [--timeout SECONDS] -- PROGRAM [ARGUMENTS]
// Prints one line, "MAPPED_MS" or "MAPPED_MS CAPTION_MS" once the last awaited event has come, or
// "timeout" when it does not come in time, then waits for the program to end (the caller ends
// it, so that the program stays a descendant of this one until then); prints "ended" and exits
// with 1 when the program ends first.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <poll.h>
#include <regex.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class Watcher {
public:
    Watcher(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root), netWmName_(Atom(connection, "_NET_WM_NAME")) {
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    }

    // The caption of a window, or nothing while it has none.
    std::optional<std::string> Caption(xcb_window_t window) {
        for (xcb_atom_t property : {netWmName_, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
            const XcbPointer<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, 0, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                       nullptr));
            if (reply && reply->format == 8 && reply->type != XCB_ATOM_NONE)
                return std::string(
                    static_cast<const char*>(xcb_get_property_value(reply.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        }
        return std::nullopt;
    }

    // Watches a new top-level window's captions. A caption set before the selection took effect
    // is seen by reading it after this (requests are answered in order).
    void Follow(xcb_window_t window) {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
    }

    bool IsCaption(xcb_atom_t property) const {
        return property == netWmName_ || property == XCB_ATOM_WM_NAME;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t netWmName_;
};

int Usage() {
    std::fputs("usage: auralis-bench-first-map [--caption REGEX] [--timeout SECONDS] -- PROGRAM "
               "[ARGUMENTS]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    // POSIX extended, as grep -E takes it.
    regex_t pattern{};
    bool withCaption = false;
    double timeoutMs = 30000;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        if (option == "--") {
            ++first;
            break;
        }
        if (first + 1 >= argc)
            return Usage();
        if (option == "--caption") {
            if (regcomp(&pattern, argv[++first], REG_EXTENDED | REG_NOSUB) != 0)
                return Usage();
            withCaption = true;
        } else if (option == "--timeout") {
            timeoutMs = std::atof(argv[++first]) * 1000;
        } else {
            return Usage();
        }
    }
    if (first >= argc)
        return Usage();

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fputs("auralis-bench-first-map: cannot reach the X display\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screen);
    const xcb_window_t root = screen.data->root;
    Watcher watcher(connection, root);
    // A round trip: the selection is in force before the program starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        close(xcb_get_file_descriptor(connection));
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return 1;
    }

    std::optional<double> mapped;
    std::optional<double> captioned;
    const auto done = [&] { return mapped && (!withCaption || captioned); };
    const auto check = [&](xcb_window_t window) {
        if (withCaption && !captioned)
            if (const std::optional<std::string> caption = watcher.Caption(window))
                if (regexec(&pattern, caption->c_str(), 0, nullptr, 0) == 0)
                    captioned = NowMs() - start;
    };
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!done() && !xcb_connection_has_error(connection)) {
        while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                if (created->parent == root && !created->override_redirect) {
                    watcher.Follow(created->window);
                    check(created->window);
                }
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (map->event == root && !map->override_redirect && !mapped)
                    mapped = NowMs() - start;
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                if (watcher.IsCaption(change->atom))
                    check(change->window);
                break;
            }
            default:
                break;
            }
        }
        xcb_flush(connection);
        if (done())
            break;
        const double left = timeoutMs - (NowMs() - start);
        if (left <= 0)
            break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::puts("ended");
            return 1;
        }
        // Short waits, so that a program that ends early is noticed.
        if (poll(&socket, 1, static_cast<int>(std::min(left, 100.0))) < 0 && errno != EINTR)
            break;
    }
    if (!done())
        std::puts("timeout");
    else if (captioned)
        std::printf("%.1f %.1f\n", *mapped, *captioned);
    else
        std::printf("%.1f\n", *mapped);
    std::fflush(stdout);
    xcb_disconnect(connection);
    waitpid(child, nullptr, 0);
    return 0;
}
