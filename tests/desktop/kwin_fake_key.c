/* Presses and releases keys inside a running KWin, as a real keyboard would, through KWin's
 * fake-input protocol (org_kde_kwin_fake_input of plasma-wayland-protocols).
 *
 * Usage: kwin_fake_key CODE...   (evdev key codes: F10 is 68)
 * Connects to $WAYLAND_DISPLAY. Exit status 0 once the compositor has received every event,
 * 1 with a message when it offers no fake input. KWin accepts the events only with
 * KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 or for a client it trusts. */

#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    struct org_kde_kwin_fake_input** input = data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        *input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener RegistryListener = {Global, GlobalRemove};

int main(int argc, char* argv[]) {
    if (argc < 2) {
        fputs("Usage: kwin_fake_key CODE...\n", stderr);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fputs("kwin_fake_key: no Wayland display\n", stderr);
        return 1;
    }
    struct org_kde_kwin_fake_input* input = NULL;
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &input);
    wl_display_roundtrip(display);
    if (input == NULL) {
        fputs("kwin_fake_key: the compositor offers no fake input (version 4)\n", stderr);
        wl_display_disconnect(display);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "kwin_fake_key", "keys for a test");
    for (int i = 1; i < argc; ++i) {
        const uint32_t code = (uint32_t)strtoul(argv[i], NULL, 10);
        org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    const int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
