#include "toolkit/x11/x11_shape.h"

#include <xcb/shape.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <limits>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

namespace {
bool fitsInt16(int32_t v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// The server takes a list declared banded as it is and refuses one that is not; the region
// engine only makes banded lists, so a refusal here would be a bug worth stopping for.
bool banded(std::span<const Rect> rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const Rect& a = rects[i - 1];
        const Rect& b = rects[i];
        if (b.top == a.top) {
            if (b.bottom != a.bottom || b.left < a.right) return false;
        } else if (b.top < a.bottom) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool ToXRectangles(std::span<const Rect> rects, std::vector<xcb_rectangle_t>& out) {
    out.clear();
    out.reserve(rects.size());
    for (const Rect& r : rects) {
        const int64_t width = int64_t{r.right} - r.left;
        const int64_t height = int64_t{r.bottom} - r.top;
        if (!fitsInt16(r.left) || !fitsInt16(r.top) || width <= 0 || height <= 0 ||
            width > std::numeric_limits<uint16_t>::max() ||
            height > std::numeric_limits<uint16_t>::max())
            return false;
        out.push_back({static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                       static_cast<uint16_t>(width), static_cast<uint16_t>(height)});
    }
    return true;
}

bool CheckShape(xcb_connection_t* c, std::optional<uint32_t>& check) {
    if (!check) return true;
    const xcb_void_cookie_t cookie{*check};
    check.reset();
    if (c == nullptr) return false;
    Owned<xcb_generic_error_t> e(xcb_request_check(c, cookie));
    return e == nullptr;
}

bool PollShape(xcb_connection_t* c, std::optional<uint32_t>& check) {
    if (!check) return true;
    if (c == nullptr) return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const int known = xcb_poll_for_reply(c, *check, &reply, &error);
    check.reset();
    std::free(reply);
    Owned<xcb_generic_error_t> e(error);
    // Not known yet: no reply or event has come since the request. The outline was checked
    // before it was sent and the window is ours, so a refusal is not worth a wait.
    return known == 0 || e == nullptr;
}

bool SetShape(xcb_connection_t* c, uint32_t window, std::span<const Rect> rects,
              std::optional<uint32_t>& check, bool flush) {
    if (c == nullptr || window == 0 || xcb_connection_has_error(c) != 0) return false;
    if (!PollShape(c, check)) return false;
    if (!banded(rects)) return false;
    // Kept between calls: the mascot sends an outline on almost every tick.
    thread_local std::vector<xcb_rectangle_t> xrects;
    if (!ToXRectangles(rects, xrects)) return false;
    const auto n = static_cast<uint32_t>(xrects.size());
    // The bounding shape only: the input shape is left as it is, whole, and the server takes
    // its intersection with the bounding one for the pointer, so clicks outside the outline
    // pass through. A second list would double the server's work on every outline.
    const xcb_void_cookie_t cookie =
        xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                     XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0, n, xrects.data());
    check = cookie.sequence;
    if (flush) xcb_flush(c);
    return true;
}

}  // namespace tk::x11
