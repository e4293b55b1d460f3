// Every virtual desktop: the EWMH hints that put a window on all of them.
#include <array>
#include <cstring>

#include "toolkit/x11/x11_desktop.h"

namespace tk::x11 {

namespace {
// The desktop number that EWMH reserves for "on every desktop"; it is sent both as a property
// value and as message data.
constexpr uint32_t kAllDesktops = 0xFFFFFFFFu;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;
}  // namespace

// A mapped window's hints belong to the window manager, so the change is asked of it through the
// root window; before mapping, the properties are written directly and read when the window is
// mapped. True means that the X server accepted both requests, not that a window manager acted on
// them.
bool Desktop::setOnAllDesktops(uint64_t id, bool mapped) {
    // A wider id would be cut down to the id of some other window, so it becomes 0 and is refused
    // below.
    const xcb_window_t window = id > 0xFFFFFFFFu ? 0 : static_cast<xcb_window_t>(id);
    if (!ok() || window == 0) return false;
    // Two atoms the rest of the layer has no use for: interned here, once per call.
    std::array<xcb_atom_t, 2> atoms{};
    const std::array<const char*, 2> names{"_NET_WM_DESKTOP", "_NET_WM_STATE_STICKY"};
    std::array<xcb_intern_atom_cookie_t, 2> cookies{};
    // Both requests go out before the first reply is awaited, so the two atoms cost one round
    // trip.
    for (size_t i = 0; i < names.size(); ++i) {
        cookies[i] = xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        Owned<xcb_intern_atom_reply_t> r(reply(xcb_intern_atom_reply(c_, cookies[i], nullptr)));
        atoms[i] = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    const xcb_atom_t desktop = atoms[0];
    const xcb_atom_t sticky = atoms[1];
    const xcb_atom_t state = atoms_[AtomName::NetWmState];
    // Tested before anything is sent, so that a missing atom leaves both hints as they were.
    if (desktop == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || state == XCB_ATOM_NONE) {
        return false;
    }
    std::array<xcb_void_cookie_t, 2> sent{};
    if (!mapped) {
        sent[0] = xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, window, desktop,
                                              XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
        // Keep whatever states the window already asks for (skip-taskbar, "above").
        std::vector<xcb_atom_t> states;
        Owned<xcb_get_property_reply_t> r(reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr)));
        // The length comes in bytes and an atom takes 4, so 12 bytes give 3 states. A window
        // without the property, or with one of another type, starts from an empty list.
        if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
            states.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        bool have = false;
        for (const xcb_atom_t a : states) have = have || a == sticky;
        if (!have) states.push_back(sticky);
        sent[1] =
            xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                        static_cast<uint32_t>(states.size()), states.data());
    } else {
        const auto ask = [&](xcb_atom_t type, std::array<uint32_t, 5> data) {
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = window;
            ev.type = type;
            for (size_t i = 0; i < data.size(); ++i) ev.data.data32[i] = data[i];
            return xcb_send_event_checked(
                c_, 0, root_,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&ev));
        };
        sent[0] = ask(desktop, {kAllDesktops, kSourceApplication, 0, 0, 0});
        // The source stands fourth here but second in the desktop message; the zero before it
        // means that no second state is changed.
        sent[1] = ask(state, {kNetWmStateAdd, sticky, 0, kSourceApplication, 0});
    }
    bool fine = true;
    for (const xcb_void_cookie_t ck : sent) {
        Owned<xcb_generic_error_t> err(reply(xcb_request_check(c_, ck)));
        fine = fine && err == nullptr;
    }
    return fine;
}

}  // namespace tk::x11
