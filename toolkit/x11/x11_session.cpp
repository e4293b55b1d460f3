/*
 * Asks the X server what surroundings the program runs in: whether the server is Xwayland, whether
 * a compositing manager is running, and how wide the frame around a window is. The queries wait
 * for their replies one after another, and a failed one counts as "no" or as an empty result, so
 * callers see no X errors. Nothing is kept between calls.
 */
#include "toolkit/x11/x11_session.h"

#include <xcb/randr.h>

#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

namespace {

xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
    Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool hasExtension(xcb_connection_t* c, const char* name) {
    Owned<xcb_query_extension_reply_t> r(xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r && r->present != 0;
}

// Xwayland names its outputs after itself: "XWAYLAND0", "XWAYLAND1", ...
bool xwaylandOutputs(xcb_connection_t* c, xcb_window_t root) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0) return false;
    // The "current" request returns what the server already knows, without making it probe the
    // hardware for outputs again.
    Owned<xcb_randr_get_screen_resources_current_reply_t> res(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!res) return false;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
    const int n = xcb_randr_get_screen_resources_current_outputs_length(res.get());
    for (int i = 0; i < n; ++i) {
        Owned<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr));
        // An output that cannot be read is passed over, as a later one may still carry the name.
        if (!info) continue;
        const auto* name =
            reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        const int len = xcb_randr_get_output_info_name_length(info.get());
        // The name in the reply has no terminating zero, so its length must bound the view.
        if (std::string_view(name, static_cast<size_t>(len)).starts_with("XWAYLAND")) return true;
    }
    return false;
}

}  // namespace

Session ReadSession(xcb_connection_t* c, int screen) {
    Session s;
    if (c == nullptr || xcb_connection_has_error(c) != 0) return s;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A screen number past the last one runs the iterator out, and the defaults are returned.
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return s;
    s.xwayland = hasExtension(c, "XWAYLAND") || xwaylandOutputs(c, it.data->root);
    // Each screen has its own selection, "_NET_WM_CM_S0" for screen 0, and a compositing manager
    // shows that it is running by owning it.
    const xcb_atom_t cm = intern(c, "_NET_WM_CM_S" + std::to_string(screen));
    if (cm != XCB_ATOM_NONE) {
        Owned<xcb_get_selection_owner_reply_t> r(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, cm), nullptr));
        s.compositing = r && r->owner != XCB_WINDOW_NONE;
    }
    return s;
}

std::optional<FrameSides> FrameExtents(xcb_connection_t* c, uint32_t window) {
    if (c == nullptr || window == 0) return std::nullopt;
    const xcb_atom_t extents = intern(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE) return std::nullopt;
    Owned<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values make 16 bytes, just what the memcpy below copies into v. An absent
    // property comes back with format 0 and ends here as well.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16) return std::nullopt;
    uint32_t v[4];
    std::memcpy(v, xcb_get_property_value(r.get()), sizeof v);
    // left, right, top, bottom; a frame of hundreds of pixels is no frame a user would see.
    for (const uint32_t side : v) {
        // The values are unsigned, so a margin of -1 reads as 4294967295 and is refused too.
        if (side > 200) return std::nullopt;
    }
    return FrameSides{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                      static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])};
}

}  // namespace tk::x11
