#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>
#include <functional>

class QObject;

// libmpv, loaded at run time instead of at program start: loading it and the libraries it needs
// takes longer than building and showing the whole main window, so that happens on a background
// thread while the window comes up.
namespace MpvLibrary {

// Calls ready on receiver's thread once libmpv is loaded, with an empty text, or with the reason
// it could not be loaded. The first call starts loading; later calls share that load (and are
// answered from the event loop once it is done). Deleting receiver cancels its call.
void Load(QObject* receiver, std::function<void(const QString& failure)> ready);

} // namespace MpvLibrary

// The libmpv functions the player uses, with libmpv's own names and types; valid once Load has
// answered with an empty text.
namespace MpvApi {
extern decltype(&::mpv_create) mpv_create;
extern decltype(&::mpv_initialize) mpv_initialize;
extern decltype(&::mpv_terminate_destroy) mpv_terminate_destroy;
extern decltype(&::mpv_set_option_string) mpv_set_option_string;
extern decltype(&::mpv_request_log_messages) mpv_request_log_messages;
extern decltype(&::mpv_observe_property) mpv_observe_property;
extern decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback;
extern decltype(&::mpv_wait_event) mpv_wait_event;
extern decltype(&::mpv_command_async) mpv_command_async;
extern decltype(&::mpv_set_property_async) mpv_set_property_async;
extern decltype(&::mpv_get_property_async) mpv_get_property_async;
extern decltype(&::mpv_error_string) mpv_error_string;
extern decltype(&::mpv_render_context_create) mpv_render_context_create;
extern decltype(&::mpv_render_context_set_update_callback) mpv_render_context_set_update_callback;
extern decltype(&::mpv_render_context_render) mpv_render_context_render;
extern decltype(&::mpv_render_context_update) mpv_render_context_update;
extern decltype(&::mpv_render_context_report_swap) mpv_render_context_report_swap;
extern decltype(&::mpv_render_context_free) mpv_render_context_free;
} // namespace MpvApi
