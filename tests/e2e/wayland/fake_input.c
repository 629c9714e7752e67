/* Pointer and keyboard for a private KWin desktop through KWin's own fake-input protocol
 * (org_kde_kwin_fake_input), driven one command a line on standard input like
 * virtual_input.c; each command is answered "ok" once the compositor has handled it.
 *
 *   move X Y     pointer to (X, Y) of the layout       press / release   left button
 *   key CODE     a key press and release (Linux input code: 1 is Esc)
 *   down CODE    a key held down ...                   up CODE           ... and let go
 *
 * KWin serves the protocol only to an executable that a desktop file names in
 * X-KDE-Wayland-Interfaces. Prints "ready" once authenticated. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input* fake_input;

static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    }
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (fake_input == NULL) {
        fprintf(stderr, "the compositor offers no org_kde_kwin_fake_input version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "Glyphwell tests", "drives the test desktop");
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "the compositor refused the fake input\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL) {
        double x = 0;
        double y = 0;
        int code = 0;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (strncmp(line, "press", 5) == 0 || strncmp(line, "release", 7) == 0) {
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT,
                                           line[0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED
                                                          : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (sscanf(line, "key %d", &code) == 1) {
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code,
                                                 WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code,
                                                 WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (sscanf(line, "down %d", &code) == 1 || sscanf(line, "up %d", &code) == 1) {
            org_kde_kwin_fake_input_keyboard_key(
                fake_input, (uint32_t)code,
                line[0] == 'd' ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            printf("error unknown command\n");
            fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            printf("error the display went away\n");
            fflush(stdout);
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
