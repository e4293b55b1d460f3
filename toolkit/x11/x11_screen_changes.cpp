/*
 * Subscribes to RandR screen changes on a root window and turns the matching events into the
 * root's new rectangle; the response type that the first function returns is what the second one
 * needs to recognise them.
 */
#include "toolkit/x11/x11_screen_changes.h"

#include <xcb/randr.h>

#include <cstdlib>

namespace tk::x11 {

uint8_t SelectScreenChanges(xcb_connection_t* c, xcb_window_t root) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (ext == nullptr || ext->present == 0) return 0;
    xcb_randr_select_input(c, root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    return static_cast<uint8_t>(ext->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY);
}

std::optional<tk::Rect> ScreenChanged(const xcb_generic_event_t* e, uint8_t responseType,
                                      xcb_window_t root) {
    // Type 0 stands for no RandR and must match nothing, as X errors arrive with type 0 too. The
    // mask drops the bit that marks an event sent by a client.
    if (responseType == 0 || (e->response_type & 0x7F) != responseType) return std::nullopt;
    const auto* ev = reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(e);
    if (ev->root != root) return std::nullopt;
    // A rotation by a quarter turn swaps the sides the notice gives.
    const bool turned =
        (ev->rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270)) != 0;
    const int32_t w = turned ? ev->height : ev->width;
    const int32_t h = turned ? ev->width : ev->height;
    return tk::Rect{0, 0, w, h};
}

}  // namespace tk::x11
