/*
 * Interns the layer's atoms, keeps the toolkit's connection and waits for the server. The
 * constructor sends all the intern requests first and collects the replies in the same order, so
 * index i means one atom in the names, the cookies and the result. The shared connection is a
 * plain pointer without a lock or ownership.
 */
#include "toolkit/x11/xcb_util.h"

#include <cstring>

namespace tk::x11 {

namespace {
// Must follow the order of AtomName: the assertion below compares only the counts, so two swapped
// names would go unnoticed.
constexpr const char* kAtomNames[] = {
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "WM_STATE",
};
static_assert(std::size(kAtomNames) == static_cast<size_t>(AtomName::Count));

xcb_connection_t* g_shared = nullptr;
}  // namespace

Atoms::Atoms(xcb_connection_t* c) {
    constexpr int n = static_cast<int>(AtomName::Count);
    xcb_intern_atom_cookie_t cookies[n];
    for (int i = 0; i < n; ++i) {
        cookies[i] =
            xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    }
    for (int i = 0; i < n; ++i) {
        Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms_[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
}

void SetSharedConnection(xcb_connection_t* c) {
    g_shared = c;
}

xcb_connection_t* SharedConnection() {
    // A connection that has failed is reported as null, just like one not yet set.
    return g_shared != nullptr && xcb_connection_has_error(g_shared) == 0 ? g_shared : nullptr;
}

void Sync(xcb_connection_t* c) {
    if (c == nullptr) return;
    // The server handles a connection's requests in order, so this reply, itself unused, proves
    // that the earlier ones are done.
    Owned<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace tk::x11
