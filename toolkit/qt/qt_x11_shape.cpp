#include "toolkit/qt/qt_x11_shape.h"

#include "toolkit/qt/x11_desktop.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace tk::qt {

namespace {
xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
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

bool CheckShape(std::optional<uint32_t>& check) {
    if (!check) return true;
    xcb_connection_t* c = qtConnection();
    const xcb_void_cookie_t cookie{*check};
    check.reset();
    if (c == nullptr) return false;
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> e(xcb_request_check(c, cookie),
                                                                 &std::free);
    return e == nullptr;
}

bool SetBoundingShape(uint32_t window, std::span<const Rect> rects,
                      std::optional<uint32_t>& check) {
    xcb_connection_t* c = qtConnection();
    if (c == nullptr || window == 0 || xcb_connection_has_error(c) != 0) return false;
    if (!CheckShape(check)) return false;
    if (!banded(rects)) return false;
    std::vector<xcb_rectangle_t> xrects;
    if (!x11::ToXRectangles(rects, xrects)) return false;
    const auto n = static_cast<uint32_t>(xrects.size());
    // The input shape is given too, so that the server holds the very same list for both;
    // the same window and list, it stands or falls with the bounding request checked below.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                         window, 0, 0, n, xrects.data());
    const xcb_void_cookie_t cookie =
        xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                     XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0, n, xrects.data());
    check = cookie.sequence;
    // Qt flushes its connection when it goes back to waiting for events; the outline must
    // not wait for the next picture.
    xcb_flush(c);
    return true;
}

bool ExposeFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr* result) {
    (void)result;
    if (message == nullptr || type != QByteArrayLiteral("xcb_generic_event_t")) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_EXPOSE) return false;
    const auto* x = static_cast<const xcb_expose_event_t*>(message);
    return covered_ && covered_(x->window, e->full_sequence);
}

}  // namespace tk::qt
