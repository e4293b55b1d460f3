/* The floor of a shaped mascot's per-frame cost on X: a plain xcb program that does only
 * what every displayed frame needs and nothing else. Its window is override-redirect (no
 * window manager work), each frame's picture lives in a server-side pixmap from start-up,
 * and a tick sends one CopyArea, plus one SHAPE request when the outline changes and one
 * ConfigureWindow when the size changes. No tick waits for a reply.
 *
 *   x11_floor [-m] [-b] [-g] MS FRAME.bmp...   (uncompressed 24- or 32-bit BMPs; the top-left
 *                                          pixel's colour is transparent)
 *
 *   -m  the outline from a 1-bit pixmap per frame made at start-up (ShapeMask) instead of
 *       the banded rectangles (ShapeRectangles)
 *   -b  the picture as the window's background pixmap, shown by ClearArea, instead of a
 *       CopyArea from the pixmap
 *   -g  the window only grows: a smaller frame is cut by its outline alone
 *
 * bench/x11_cost.sh runs it beside PAKILO and oneko on the same frames. */
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

typedef struct {
    int w, h;
    uint32_t* pixels; /* 0x00RRGGBB, top row first */
    xcb_rectangle_t* rects;
    int nrects;
    xcb_pixmap_t pixmap;
    xcb_pixmap_t mask; /* depth 1: the outline (-m) */
} frame_t;

static uint32_t le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int load_bmp(const char* path, frame_t* f) {
    FILE* fp = fopen(path, "rb");
    if (!fp) return -1;
    fseek(fp, 0, SEEK_END);
    long size = ftell(fp);
    fseek(fp, 0, SEEK_SET);
    if (size < 54 || size > (64L << 20)) {
        fclose(fp);
        return -1;
    }
    uint8_t* b = malloc((size_t)size);
    if (!b || fread(b, 1, (size_t)size, fp) != (size_t)size) {
        fclose(fp);
        free(b);
        return -1;
    }
    fclose(fp);
    uint32_t off = le32(b + 10);
    int32_t w = (int32_t)le32(b + 18), h = (int32_t)le32(b + 22);
    int bpp = b[28] | b[29] << 8;
    int topdown = h < 0;
    if (topdown) h = -h;
    if (b[0] != 'B' || b[1] != 'M' || w <= 0 || h <= 0 || w > 4096 || h > 4096 ||
        (bpp != 24 && bpp != 32) || le32(b + 30) != 0) {
        free(b);
        return -1;
    }
    size_t stride = ((size_t)w * (size_t)bpp / 8 + 3) & ~(size_t)3;
    if (off + stride * (size_t)h > (size_t)size) {
        free(b);
        return -1;
    }
    f->w = w;
    f->h = h;
    f->pixels = malloc(sizeof(uint32_t) * (size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = b + off + stride * (size_t)(topdown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + x * (bpp / 8);
            f->pixels[(size_t)y * (size_t)w + (size_t)x] =
                (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
        }
    }
    free(b);
    return 0;
}

/* The outline in banded form: one rectangle per run of non-key pixels, a row merged into
 * the band above when its runs are the same. */
static void scan_outline(frame_t* f) {
    uint32_t key = f->pixels[0];
    int cap = 64, n = 0;
    xcb_rectangle_t* r = malloc(sizeof *r * (size_t)cap);
    int band_start = 0, band_n = 0; /* the previous band's rectangles in r */
    for (int y = 0; y < f->h; ++y) {
        const uint32_t* row = f->pixels + (size_t)y * (size_t)f->w;
        int start = n;
        for (int x = 0; x < f->w;) {
            while (x < f->w && row[x] == key) ++x;
            if (x == f->w) break;
            int x0 = x;
            while (x < f->w && row[x] != key) ++x;
            if (n == cap) r = realloc(r, sizeof *r * (size_t)(cap *= 2));
            r[n++] = (xcb_rectangle_t){(int16_t)x0, (int16_t)y, (uint16_t)(x - x0), 1};
        }
        int count = n - start;
        int same = band_n == count && count > 0 && r[band_start].y + r[band_start].height == y;
        for (int i = 0; same && i < count; ++i)
            same = r[band_start + i].x == r[start + i].x &&
                   r[band_start + i].width == r[start + i].width;
        if (same) {
            for (int i = 0; i < count; ++i) r[band_start + i].height++;
            n = start;
        } else {
            band_start = start;
            band_n = count;
        }
    }
    f->rects = r;
    f->nrects = n;
}

static int same_outline(const frame_t* a, const frame_t* b) {
    return a->nrects == b->nrects &&
           memcmp(a->rects, b->rects, sizeof *a->rects * (size_t)a->nrects) == 0;
}

static void show_outline(xcb_connection_t* c, xcb_window_t win, const frame_t* f, int by_mask) {
    if (by_mask) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, win, 0, 0, f->mask);
    } else {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_YX_BANDED, win, 0, 0, (uint32_t)f->nrects, f->rects);
    }
}

static int64_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The outline as a 1-bit picture: rows of 32-bit units, least significant bit first. */
static void put_mask(xcb_connection_t* c, const frame_t* f, xcb_pixmap_t mask) {
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, mask, 0, NULL);
    const xcb_setup_t* setup = xcb_get_setup(c);
    int pad = setup->bitmap_format_scanline_pad;
    int stride = (f->w + pad - 1) / pad * pad / 8;
    uint8_t* bits = calloc((size_t)stride * (size_t)f->h, 1);
    for (int i = 0; i < f->nrects; ++i) {
        const xcb_rectangle_t* r = &f->rects[i];
        for (int y = r->y; y < r->y + r->height; ++y)
            for (int x = r->x; x < r->x + r->width; ++x) {
                int bit = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST ? x % 8
                                                                                     : 7 - x % 8;
                bits[(size_t)y * (size_t)stride + (size_t)(x / 8)] |= (uint8_t)(1u << bit);
            }
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_XY_BITMAP, mask, gc, (uint16_t)f->w, (uint16_t)f->h, 0, 0,
                  0, 1, (uint32_t)(stride * f->h), bits);
    free(bits);
    xcb_free_gc(c, gc);
}

int main(int argc, char** argv) {
    int by_mask = 0, by_background = 0, grow_only = 0;
    while (argc > 1 && argv[1][0] == '-') {
        if (strcmp(argv[1], "-m") == 0) {
            by_mask = 1;
        } else if (strcmp(argv[1], "-b") == 0) {
            by_background = 1;
        } else if (strcmp(argv[1], "-g") == 0) {
            grow_only = 1;
        } else {
            break;
        }
        ++argv;
        --argc;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: x11_floor [-m] [-b] [-g] MS FRAME.bmp...\n");
        return 2;
    }
    int interval = atoi(argv[1]);
    int count = argc - 2;
    frame_t* frames = calloc((size_t)count, sizeof *frames);
    for (int i = 0; i < count; ++i) {
        if (load_bmp(argv[i + 2], &frames[i]) != 0) {
            fprintf(stderr, "x11_floor: cannot read %s\n", argv[i + 2]);
            return 1;
        }
        scan_outline(&frames[i]);
    }

    int screen_no;
    xcb_connection_t* c = xcb_connect(NULL, &screen_no);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_no; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    if (screen->root_depth != 24) {
        fprintf(stderr, "x11_floor: needs a 24-bit screen\n");
        return 1;
    }

    xcb_window_t win = xcb_generate_id(c);
    /* Painted from its background, the window needs no exposures answered. */
    uint32_t values[] = {1, by_background ? 0 : XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 20, 20, (uint16_t)frames[0].w,
                      (uint16_t)frames[0].h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    /* The name and PID that xrestop shows for the client. */
    static const char kName[] = "x11_floor";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kName - 1, kName);
    xcb_intern_atom_reply_t* pid_atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), NULL);
    if (pid_atom) {
        uint32_t pid = (uint32_t)getpid();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, pid_atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        free(pid_atom);
    }
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, win, 0, NULL);

    /* Every frame's picture goes to the server once, in rows that fit a request. */
    uint32_t max_bytes = xcb_get_maximum_request_length(c) * 4u - 64u;
    for (int i = 0; i < count; ++i) {
        frame_t* f = &frames[i];
        f->pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, 24, f->pixmap, win, (uint16_t)f->w, (uint16_t)f->h);
        int rows = (int)(max_bytes / (4u * (uint32_t)f->w));
        if (rows < 1) rows = 1;
        for (int y = 0; y < f->h; y += rows) {
            int h = f->h - y < rows ? f->h - y : rows;
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, f->pixmap, gc, (uint16_t)f->w, (uint16_t)h,
                          0, (int16_t)y, 0, 24, (uint32_t)(4 * f->w * h),
                          (const uint8_t*)(f->pixels + (size_t)y * (size_t)f->w));
        }
        if (by_mask) {
            f->mask = xcb_generate_id(c);
            xcb_create_pixmap(c, 1, f->mask, win, (uint16_t)f->w, (uint16_t)f->h);
            put_mask(c, f, f->mask);
        }
    }
    show_outline(c, win, &frames[0], by_mask);
    if (by_background) xcb_change_window_attributes(c, win, XCB_CW_BACK_PIXMAP, &frames[0].pixmap);
    xcb_map_window(c, win);
    xcb_flush(c);

    int current = 0;
    int win_w = frames[0].w, win_h = frames[0].h;
    int64_t next = now_ms() + interval;
    struct pollfd pfd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        int64_t wait = next - now_ms();
        if (wait > 0 && poll(&pfd, 1, (int)wait) < 0 && errno != EINTR) return 1;
        xcb_generic_event_t* ev;
        while ((ev = xcb_poll_for_event(c)) != NULL) {
            if ((ev->response_type & 0x7f) == XCB_EXPOSE) {
                frame_t* f = &frames[current];
                xcb_copy_area(c, f->pixmap, win, gc, 0, 0, 0, 0, (uint16_t)f->w, (uint16_t)f->h);
            }
            free(ev);
        }
        if (xcb_connection_has_error(c)) return 1;
        if (now_ms() < next) {
            xcb_flush(c);
            continue;
        }
        next += interval;
        int prev = current;
        current = (current + 1) % count;
        frame_t *a = &frames[prev], *f = &frames[current];
        if (grow_only && (f->w > win_w || f->h > win_h)) {
            win_w = f->w > win_w ? f->w : win_w;
            win_h = f->h > win_h ? f->h : win_h;
            uint32_t size[] = {(uint32_t)win_w, (uint32_t)win_h};
            xcb_configure_window(c, win, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        } else if (!grow_only && (a->w != f->w || a->h != f->h)) {
            uint32_t size[] = {(uint32_t)f->w, (uint32_t)f->h};
            xcb_configure_window(c, win, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        }
        if (!same_outline(a, f)) show_outline(c, win, f, by_mask);
        if (prev != current && by_background) {
            xcb_change_window_attributes(c, win, XCB_CW_BACK_PIXMAP, &f->pixmap);
            xcb_clear_area(c, 0, win, 0, 0, 0, 0);
        } else if (prev != current) {
            xcb_copy_area(c, f->pixmap, win, gc, 0, 0, 0, 0, (uint16_t)f->w, (uint16_t)f->h);
        }
        xcb_flush(c);
    }
}
