/* How many frames a shaped program shows: counts the SHAPE notifications of one window for a
 * number of seconds. A program that cuts each new picture to its outline sends one outline
 * request per shown frame, and the server tells every client that asked about each of them,
 * also when the outline is the one it had. bench/x11_cost.sh uses it for oneko, which changes
 * its picture only on some of its timer's ticks; PAKILO and the floor program show a new
 * picture on every tick (PATN 0), some of them with the outline of the one before.
 *
 *   x11_frames WINDOW SECONDS    (WINDOW in hexadecimal, as xwininfo shows it)
 *
 * Prints the count on standard output. */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

static int64_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: x11_frames WINDOW SECONDS\n");
        return 2;
    }
    const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 16);
    const int64_t seconds = atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (shape == NULL || !shape->present) return 1;
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shape_select_input_checked(c, window, 1));
    if (error != NULL) {
        fprintf(stderr, "x11_frames: no window 0x%x\n", window);
        return 1;
    }
    long count = 0;
    const int64_t end = now_ms() + seconds * 1000;
    struct pollfd pfd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (int64_t left; (left = end - now_ms()) > 0;) {
        poll(&pfd, 1, (int)left);
        xcb_generic_event_t* ev;
        while ((ev = xcb_poll_for_event(c)) != NULL) {
            if ((ev->response_type & 0x7f) == shape->first_event + XCB_SHAPE_NOTIFY) {
                const xcb_shape_notify_event_t* n = (const xcb_shape_notify_event_t*)ev;
                if (n->shape_kind == XCB_SHAPE_SK_BOUNDING) ++count;
            }
            free(ev);
        }
        if (xcb_connection_has_error(c)) break;
    }
    printf("%ld\n", count);
    xcb_disconnect(c);
    return 0;
}
