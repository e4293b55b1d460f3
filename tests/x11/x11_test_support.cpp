/*
 * Polls for conditions and wraps plain xcb requests on one connection, opened in the constructor
 * and closed in the destructor. Queries block for their reply, and a null reply becomes an empty
 * value, zero or false. Property writes end in a round trip, so the server has handled them on
 * return; a frame move is only flushed, so its effect has to be waited for. Callers check ok()
 * first, since the requests rely on the connection and root found at construction.
 */
#include "x11_test_support.h"

#include <cstring>
#include <thread>

#include "toolkit/x11/xcb_util.h"

namespace x11test {

using tk::x11::Owned;

bool waitUntil(const std::function<bool()>& ready) {
    for (int i = 0; i < 500; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look after the final sleep, so a state reached during those 20 ms still counts.
    return ready();
}

RawX::RawX() {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // The default screen is known by number only, so it is reached by stepping; if the list ends
    // first, root_ stays 0 and ok() is false.
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem > 0) root_ = it.data->root;
}

RawX::~RawX() {
    xcb_disconnect(c_);
}

bool RawX::ok() const {
    return root_ != 0 && xcb_connection_has_error(c_) == 0;
}

xcb_atom_t RawX::atom(const char* name) {
    Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<uint32_t> RawX::cardinals(xcb_window_t w, const char* property) {
    Owned<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    std::vector<uint32_t> v;
    if (!r || r->format != 32) return v;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes: four cardinals give 16 / 4 = 4 elements.
    v.assign(data, data + xcb_get_property_value_length(r.get()) / 4);
    return v;
}

void RawX::setProperty(xcb_window_t w, const char* property, xcb_atom_t type, uint8_t format,
                       const std::string& bytes) {
    const auto count = static_cast<uint32_t>(bytes.size() / (format / 8));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(property), type, format, count,
                        bytes.data());
    // Requests are handled in order, so this reply proves that the property change before it is
    // done; the focus itself is not used.
    Owned<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void RawX::setCardinals(xcb_window_t w, const char* property, const std::vector<uint32_t>& v) {
    setProperty(w, property, XCB_ATOM_CARDINAL, 32,
                std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4));
}

void RawX::deleteProperty(xcb_window_t w, const char* property) {
    xcb_delete_property(c_, w, atom(property));
    Owned<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

uint32_t RawX::activeWindow() {
    const std::vector<uint32_t> v = cardinals(root_, "_NET_ACTIVE_WINDOW");
    return v.empty() ? 0 : v[0];
}

bool RawX::exists(xcb_window_t w) {
    Owned<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    return g != nullptr;
}

xcb_window_t RawX::topLevel(xcb_window_t w) {
    for (int depth = 0; depth < 64; ++depth) {
        Owned<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!r) return 0;
        if (r->parent == root_) return w;
        w = r->parent;
    }
    return 0;
}

bool RawX::geometry(xcb_window_t w, tk::Rect& r) {
    Owned<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    if (!g) return false;
    // The reported size excludes the border, which counts on both sides: x 10, width 100, border 1
    // gives right = 10 + 100 + 2 = 112.
    r = {g->x, g->y, g->x + g->width + 2 * g->border_width, g->y + g->height + 2 * g->border_width};
    return true;
}

void RawX::moveFrame(xcb_window_t w, int32_t x, int32_t y) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom("_NET_MOVERESIZE_WINDOW");
    // Bits 8 and 9 say that x and y are given; width and height stay unflagged, so the size is
    // kept. The 2 at bit 12 names a pager as the source.
    ev.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (2u << 12);
    ev.data.data32[1] = static_cast<uint32_t>(x);
    ev.data.data32[2] = static_cast<uint32_t>(y);
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c_);
}

}  // namespace x11test
