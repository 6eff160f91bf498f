#include "MpvLibrary.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <dlfcn.h>

namespace MpvApi {
decltype(&::mpv_create) mpv_create = nullptr;
decltype(&::mpv_initialize) mpv_initialize = nullptr;
decltype(&::mpv_terminate_destroy) mpv_terminate_destroy = nullptr;
decltype(&::mpv_set_option_string) mpv_set_option_string = nullptr;
decltype(&::mpv_request_log_messages) mpv_request_log_messages = nullptr;
decltype(&::mpv_observe_property) mpv_observe_property = nullptr;
decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback = nullptr;
decltype(&::mpv_wait_event) mpv_wait_event = nullptr;
decltype(&::mpv_command_async) mpv_command_async = nullptr;
decltype(&::mpv_set_property_async) mpv_set_property_async = nullptr;
decltype(&::mpv_get_property_async) mpv_get_property_async = nullptr;
decltype(&::mpv_error_string) mpv_error_string = nullptr;
decltype(&::mpv_render_context_create) mpv_render_context_create = nullptr;
decltype(&::mpv_render_context_set_update_callback) mpv_render_context_set_update_callback =
    nullptr;
decltype(&::mpv_render_context_render) mpv_render_context_render = nullptr;
decltype(&::mpv_render_context_update) mpv_render_context_update = nullptr;
decltype(&::mpv_render_context_report_swap) mpv_render_context_report_swap = nullptr;
decltype(&::mpv_render_context_free) mpv_render_context_free = nullptr;
} // namespace MpvApi

namespace MpvLibrary {
namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Runs on a pool thread. The function pointers it fills are read only after the future that
// carries its result has finished.
QString LoadOnce() {
    // Lazily bound: libmpv brings a couple of hundred libraries with tens of thousands of
    // relocations, and binding only the functions that are called keeps the load, and the time
    // it holds the dynamic loader's lock that the GUI thread may be waiting for, short. The
    // libraries come from the system's packages together, so a missing function is no concern.
    void* library = dlopen(AURALIS_MPV_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return QString::fromLocal8Bit(dlerror());
    const bool complete = Resolve(library, "mpv_create", MpvApi::mpv_create) &&
                          Resolve(library, "mpv_initialize", MpvApi::mpv_initialize) &&
                          Resolve(library, "mpv_terminate_destroy", MpvApi::mpv_terminate_destroy) &&
                          Resolve(library, "mpv_set_option_string", MpvApi::mpv_set_option_string) &&
                          Resolve(library, "mpv_request_log_messages", MpvApi::mpv_request_log_messages) &&
                          Resolve(library, "mpv_observe_property", MpvApi::mpv_observe_property) &&
                          Resolve(library, "mpv_set_wakeup_callback", MpvApi::mpv_set_wakeup_callback) &&
                          Resolve(library, "mpv_wait_event", MpvApi::mpv_wait_event) &&
                          Resolve(library, "mpv_command_async", MpvApi::mpv_command_async) &&
                          Resolve(library, "mpv_set_property_async", MpvApi::mpv_set_property_async) &&
                          Resolve(library, "mpv_get_property_async", MpvApi::mpv_get_property_async) &&
                          Resolve(library, "mpv_error_string", MpvApi::mpv_error_string) &&
                          Resolve(library, "mpv_render_context_create", MpvApi::mpv_render_context_create) &&
                          Resolve(library, "mpv_render_context_set_update_callback",
                                  MpvApi::mpv_render_context_set_update_callback) &&
                          Resolve(library, "mpv_render_context_render", MpvApi::mpv_render_context_render) &&
                          Resolve(library, "mpv_render_context_update", MpvApi::mpv_render_context_update) &&
                          Resolve(library, "mpv_render_context_report_swap",
                                  MpvApi::mpv_render_context_report_swap) &&
                          Resolve(library, "mpv_render_context_free", MpvApi::mpv_render_context_free);
    if (!complete)
        return QString::fromLocal8Bit(dlerror());
    return {};
}

} // namespace

void Load(QObject* receiver, std::function<void(const QString& failure)> ready) {
    // Touched on the GUI thread only.
    static const QFuture<QString> loaded = QtConcurrent::run(LoadOnce);
    auto* watcher = new QFutureWatcher<QString>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, ready = std::move(ready)] {
                         watcher->deleteLater();
                         ready(watcher->result());
                     });
    watcher->setFuture(loaded);
}

} // namespace MpvLibrary
