// _NET_WM_STATE hints on the X11 layer's connection.
#include "toolkit/qt/qt_x11_state.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tk::qt {

namespace {
// xcb allocates replies and errors with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

// Blocks for one round trip. The 0 is only_if_exists, so the server creates an atom nobody has
// used yet; a missing reply yields XCB_ATOM_NONE, which the caller must check.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}
}  // namespace

void SyncQtConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) return;
    // The answer itself is thrown away. The server handles one connection's requests in order, so
    // once this reply is here everything sent before it has been handled.
    Owned<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool SetSkipTaskbar(x11::Desktop& desktop, uint32_t window, bool mapped) {
    xcb_connection_t* c = desktop.connection();
    if (c == nullptr || window == 0) return false;
    const xcb_atom_t state = intern(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = intern(c, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) {
        return false;
    }
    xcb_void_cookie_t ck;
    if (!mapped) {
        // Keep whatever states the window already asks for (Qt's "above", say).
        std::vector<xcb_atom_t> atoms;
        Owned<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr));
        // A window without the property answers with format 0 and no type, which leaves the list
        // empty.
        if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
            // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
            atoms.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        // Adding only what is absent keeps repeated calls from piling up duplicates.
        for (xcb_atom_t a : {skipTaskbar, skipPager}) {
            bool have = false;
            for (xcb_atom_t b : atoms) have = have || a == b;
            if (!have) atoms.push_back(a);
        }
        ck = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                         static_cast<uint32_t>(atoms.size()), atoms.data());
    } else {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = state;
        ev.data.data32[0] = kNetWmStateAdd;
        ev.data.data32[1] = skipTaskbar;
        ev.data.data32[2] = skipPager;
        ev.data.data32[3] = kSourceApplication;
        // The event goes to the root window with the substructure masks because the window manager
        // listens there, not on the window itself.
        ck = xcb_send_event_checked(
            c, 0, desktop.root(),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&ev));
    }
    // Waiting for the answer also makes sure the server has it before Qt maps the window.
    Owned<xcb_generic_error_t> err(xcb_request_check(c, ck));
    // For a mapped window this means the event was sent, not that the window manager acted on it.
    return err == nullptr;
}

}  // namespace tk::qt
