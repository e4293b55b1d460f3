// A probe for the end-to-end scripts, one rectangle per line ("left top right bottom"):
//   qt_probe shape WINDOW_ID    the bounding SHAPE rectangles the X server holds for a window
//   qt_probe region PICTURE     the outline the program cuts from a picture file
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "region/picture_scan.h"
#include "toolkit/paths.h"
#include "toolkit/toolkit.h"

namespace {

// Prints rectangles to standard output and messages to standard error, so a script can read the
// output without sorting it. main picks the mode and returns the exit code of the function it
// calls: 0 for success, 1 when the X server, the window or the picture can't be had, 2 for wrong
// arguments.
int printShape(const char* idText) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(idText, &end, 0);
    // Base 0 takes decimal as well as 0x-prefixed ids. Text without a number, text with something
    // after it and the id 0 are refused.
    if (end == idText || *end != '\0' || id == 0) {
        std::fprintf(stderr, "qt_probe: not a window id: %s\n", idText);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect() never returns null; a failed connection shows here and still has to be
    // released with xcb_disconnect().
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "qt_probe: no X server\n");
        xcb_disconnect(c);
        return 1;
    }
    const auto w = static_cast<xcb_window_t>(id);
    // The reply is allocated with malloc, hence free() as the deleter.
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> r(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_BOUNDING),
                                       nullptr),
        &std::free);
    int rc = 0;
    if (r == nullptr) {
        std::fprintf(stderr, "qt_probe: no such window\n");
        rc = 1;
    } else {
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i) {
            // Right and bottom are one past the last pixel: x = 5 with width 10 prints 5 and 15.
            std::printf("%d %d %d %d\n", rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                        rects[i].y + rects[i].height);
        }
    }
    xcb_disconnect(c);
    return rc;
}

int printRegion(const char* file) {
    tk::Picture p;
    const tk::Status s = tk::LoadPicture(tk::FromNativePath(file), tk::rgb(240, 240, 240), p);
    if (!s.ok || !p) {
        std::fprintf(stderr, "qt_probe: %s\n", s.reason.c_str());
        return 1;
    }
    const tk::Region region = pakilo::ScanPictureRegion(p->image);
    for (const tk::Rect& r : region.rects()) {
        std::printf("%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // With any other number of arguments the mode stays empty and falls through to the usage text,
    // so argv[2] is not read.
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "shape") return printShape(argv[2]);
    if (mode == "region") return printRegion(argv[2]);
    std::fprintf(stderr, "usage: qt_probe shape WINDOW_ID | qt_probe region PICTURE\n");
    return 2;
}
