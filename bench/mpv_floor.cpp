// auralis-bench-mpv-floor: the least a libmpv player does before it knows a file's duration, with
// no window: libmpv loaded at run time as the player loads it, an engine made with the player's
// start-up options and the "null" audio output, the file loaded paused, and the duration
// awaited. Prints the milliseconds from the start of main to the duration, so that bench/startup
// can set the player's time to its ready caption beside libmpv's own floor in the same run.
// Usage: auralis-bench-mpv-floor FILE

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mpv/client.h>

namespace {

template <typename Function> Function Resolve(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

} // namespace

int main(int argc, char* argv[]) {
    const auto start = std::chrono::steady_clock::now();
    if (argc != 2) {
        std::fputs("usage: auralis-bench-mpv-floor FILE\n", stderr);
        return 2;
    }
    void* library = dlopen(AURALIS_MPV_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "auralis-bench-mpv-floor: %s\n", dlerror());
        return 1;
    }
    const auto create = Resolve<decltype(&mpv_create)>(library, "mpv_create");
    const auto setOption =
        Resolve<decltype(&mpv_set_option_string)>(library, "mpv_set_option_string");
    const auto initialize = Resolve<decltype(&mpv_initialize)>(library, "mpv_initialize");
    const auto observe = Resolve<decltype(&mpv_observe_property)>(library, "mpv_observe_property");
    const auto command = Resolve<decltype(&mpv_command)>(library, "mpv_command");
    const auto waitEvent = Resolve<decltype(&mpv_wait_event)>(library, "mpv_wait_event");

    mpv_handle* engine = create();
    const char* const options[][2] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"pause", "yes"},
        {"vid", "no"},
        {"vo", "null"},
        {"ao", "null"},
        {"demuxer", "lavf"},
        {"input-default-bindings", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"hr-seek", "yes"},
        {"audio-pitch-correction", "yes"},
    };
    for (const auto& option : options)
        setOption(engine, option[0], option[1]);
    if (initialize(engine) < 0)
        return 1;
    observe(engine, 1, "duration", MPV_FORMAT_DOUBLE);
    const char* load[] = {"loadfile", argv[1], nullptr};
    command(engine, load);
    for (;;) {
        const mpv_event* event = waitEvent(engine, 30);
        if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_END_FILE)
            return 1;
        if (event->event_id == MPV_EVENT_PROPERTY_CHANGE &&
            static_cast<const mpv_event_property*>(event->data)->format == MPV_FORMAT_DOUBLE)
            break;
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", elapsed.count());
    std::fflush(stdout);
    // Ends without shutting the engine down, which is not part of the floor (and whose threads
    // must not outlive the exit's clean-up).
    std::_Exit(0);
}
