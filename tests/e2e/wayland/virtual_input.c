/* A virtual pointer and keyboard for a private sway desktop, driven one command a line on
 * standard input; each command is answered "ok" once the compositor has handled it.
 *
 *   move X Y     pointer to (X, Y) of the layout (logical pixels)
 *   press        left button down          release    left button up
 *   key CODE     a key press and release (Linux input code: 1 is Esc)
 *
 * Usage: virtual_input LAYOUT_WIDTH LAYOUT_HEIGHT. Prints "ready" once connected. */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "virtual-pointer-unstable-v1-client-protocol.h"

/* A whole keymap, compiled by the compositor from the system's XKB data. */
static const char keymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

/* Filled in by global_added during the first roundtrip in main; one still NULL after that means
   the compositor did not announce it. */
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* pointer_manager;
static struct zwp_virtual_keyboard_manager_v1* keyboard_manager;

/* Runs once for each global the compositor announces and binds the three that are needed, at
   version 1 whatever version is offered. With several seats the first one is kept. */
static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        pointer_manager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        keyboard_manager =
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    }
}

/* Nothing is done on removal, but the function must exist: libwayland aborts if an event arrives
   for a NULL listener entry. */
static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

/* Event timestamp in milliseconds: 5 s and 250000000 ns give 5250. The cast keeps the low 32 bits,
   so the value wraps after about 49.7 days; the monotonic clock is not moved by changes of the
   wall time. */
static uint32_t now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

/* Passes the keymap as a file descriptor, since the protocol takes no inline text. It has to be
   sent before the first key event, which the compositor would otherwise reject. The size includes
   the terminating zero. */
static int send_keymap(struct zwp_virtual_keyboard_v1* keyboard) {
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap, sizeof keymap) != (ssize_t)sizeof keymap) {
        return -1;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   (uint32_t)sizeof keymap);
    /* libwayland duplicates the descriptor when it queues the request, so this copy can be closed
       before anything is flushed. */
    close(fd);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LAYOUT_WIDTH LAYOUT_HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = (uint32_t)strtoul(argv[1], NULL, 10);
    const uint32_t height = (uint32_t)strtoul(argv[2], NULL, 10);
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    /* The listener must be in place before the roundtrip, which is what dispatches the
       announcements. */
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (seat == NULL || pointer_manager == NULL || keyboard_manager == NULL) {
        fprintf(stderr, "the compositor offers no seat, virtual pointer or virtual keyboard\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
    struct zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
    if (send_keymap(keyboard) != 0) {
        fprintf(stderr, "cannot hand over the keymap\n");
        return 1;
    }
    /* Makes sure the compositor has handled the new devices and the keymap before "ready" is
       printed. */
    wl_display_roundtrip(display);
    /* Into a pipe, stdout would be fully buffered, and a driver waiting for each answer would wait
       forever. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    puts("ready");

    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL) {
        unsigned x = 0;
        unsigned y = 0;
        unsigned code = 0;
        /* Both numbers must parse. The position is sent together with the layout size as its
           range, so x 960 with width 1920 is the middle. */
        if (sscanf(line, "move %u %u", &x, &y) == 2) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
            /* A frame closes a group of pointer events; the compositor may hold them back until it
               comes. */
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (strncmp(line, "press", 5) == 0 || strncmp(line, "release", 7) == 0) {
            /* Both words share this branch, and the first letter tells them apart. */
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT,
                                           line[0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED
                                                          : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "key %u", &code) == 1) {
            zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
            /* Lets the compositor handle the press before the release is stamped and sent. */
            wl_display_roundtrip(display);
            zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            puts("unknown command");
            /* Skips the final "ok", so an unknown command still gets exactly one answer. */
            continue;
        }
        /* A negative result means the connection is lost or a protocol error occurred, so the
           command is not acknowledged. */
        if (wl_display_roundtrip(display) < 0) {
            puts("disconnected");
            return 1;
        }
        puts("ok");
    }
    wl_display_disconnect(display);
    return 0;
}
