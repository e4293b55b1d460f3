/* shape_rects WINDOW: the bounding SHAPE rectangles of an X window as the server holds them,
 * one "L T R B" line each (right and bottom exclusive), relative to the window. Built with
 * the host compiler by the end-to-end check, as the rest of the tests are Windows programs.
 * Exit code 1 when the window or the extension is not there. */
#include <stdio.h>
#include <stdlib.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: shape_rects WINDOW\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t w = (xcb_window_t)strtoul(argv[1], NULL, 0);
    xcb_shape_get_rectangles_reply_t* r = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_BOUNDING), NULL);
    if (r == NULL) {
        xcb_disconnect(c);
        return 1;
    }
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r);
    const int n = xcb_shape_get_rectangles_rectangles_length(r);
    for (int i = 0; i < n; ++i) {
        printf("%d %d %d %d\n", rects[i].x, rects[i].y, rects[i].x + rects[i].width,
               rects[i].y + rects[i].height);
    }
    free(r);
    xcb_disconnect(c);
    return 0;
}
