// A dialog's Load event sizes the dialog from its inner area before the window manager has
// framed it, so the frame has to be known in advance; EWMH lets a client ask for it.
#include "toolkit/x11/x11_frame_probe.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

namespace {

// Turns the property's four numbers, left, right, top and bottom, into a total width and a total
// height. Extents of 4, 4, 28 and 4 give 8 across and 32 down.
std::optional<NonClient> readExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extents) {
    Owned<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // A property that is not set yet still brings a reply, with format 0, so it ends here like a
    // failed request. Four 32-bit values make exactly 16 bytes.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16) return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    // The values are unsigned, so a negative number stored there fails this test too, and the sums
    // below stay at 400 or less.
    if (v[0] > 200 || v[1] > 200 || v[2] > 200 || v[3] > 200) return std::nullopt;
    return NonClient{static_cast<int32_t>(v[0] + v[1]), static_cast<int32_t>(v[2] + v[3])};
}

// Discards every event it is not waiting for, so the connection must belong to this call alone.
std::optional<NonClient> ask(xcb_connection_t* c, int timeoutMs) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (it.rem == 0) return std::nullopt;
    const xcb_window_t root = it.data->root;
    const Atoms atoms(c);
    const xcb_atom_t request = atoms[AtomName::NetRequestFrameExtents];
    const xcb_atom_t extents = atoms[AtomName::NetFrameExtents];
    const xcb_atom_t type = atoms[AtomName::NetWmWindowType];
    const xcb_atom_t dialog = atoms[AtomName::NetWmWindowTypeDialog];
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;

    const xcb_window_t w = xcb_generate_id(c);
    // Selected as the window is created, before the request goes out, so that the answer cannot
    // arrive unnoticed.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    // Like the program's dialogs: a dialog of one fixed size (WM_NORMAL_HINTS min = max).
    if (type != XCB_ATOM_NONE && dialog != XCB_ATOM_NONE) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &dialog);
    }
    uint32_t hints[18] = {};
    hints[0] = (1u << 4) | (1u << 5);  // PMinSize | PMaxSize
    // Words 5 and 6 are the least width and height, 7 and 8 the greatest; all match the 100 x 100
    // the window was created with.
    hints[5] = hints[7] = 100;
    hints[6] = hints[8] = 100;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);

    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = request;
    // Sent to the root with the substructure masks, because that is where a window manager
    // listens; ev.window tells it which window is meant.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    // Polling does not send what xcb has buffered, so without this the loop could wait for an
    // answer to a request still held here.
    xcb_flush(c);

    std::optional<NonClient> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        Owned<xcb_generic_event_t> e(xcb_poll_for_event(c));
        if (!e) {
            if (xcb_connection_has_error(c) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // The top bit only marks events made by SendEvent. Errors have type 0 and are passed over
        // here as well.
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
        // If the extents cannot be used, found stays empty and the loop waits for another change
        // until the deadline.
        if (p->window == w && p->atom == extents) found = readExtents(c, w, extents);
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
    return found;
}
}  // namespace

// Opens a connection of its own, so the events thrown away in ask are not the toolkit's.
// xcb_connect returns an object even when it fails, which is why the disconnect is unconditional.
std::optional<NonClient> RequestDialogFrame(int timeoutMs) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::optional<NonClient> r;
    if (xcb_connection_has_error(c) == 0) r = ask(c, timeoutMs);
    xcb_disconnect(c);
    return r;
}

}  // namespace tk::x11
