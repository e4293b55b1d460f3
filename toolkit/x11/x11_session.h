// What kind of X server and window manager the program meets, asked once at start: an
// Xwayland server (a Wayland compositor's X side) differs from a desktop's own X server in
// what synthetic input reaches and in how windows are drawn.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "toolkit/toolkit.h"

namespace tk::x11 {

struct Session {
    // The server is Xwayland: it says so by the names of its outputs ("XWAYLAND0"), and
    // later versions by an XWAYLAND extension. XTest input then stays inside the X server and
    // never reaches the compositor's own window switching.
    bool xwayland = false;
    // A compositing manager owns _NET_WM_CM_S<screen>: a window's alpha channel is honoured,
    // so a 32-bit visual can make pixels transparent where a compositor draws no SHAPE.
    bool compositing = false;
};

// Asks `c` about screen number `screen` (a few round trips).
Session ReadSession(xcb_connection_t* c, int screen);

// The frame the window manager put around `window`, from its _NET_FRAME_EXTENTS alone:
// nullopt when the property is absent or unlikely. A compositor's own margins around a window
// (weston's invisible shadows) are no frame a user sees, so they are never measured.
struct FrameSides {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};
std::optional<FrameSides> FrameExtents(xcb_connection_t* c, uint32_t window);

}  // namespace tk::x11
