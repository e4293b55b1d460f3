// Window outlines (the SHAPE extension) of the GUI toolkit's own windows, sent on the
// toolkit's own connection so that they stay in order with its drawing of the window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "toolkit/types.h"

namespace tk::x11 {

// Rectangles in the form the X SHAPE requests take; false when one is empty or does not
// fit X's 16-bit coordinates and sizes.
bool ToXRectangles(std::span<const Rect> rects, std::vector<xcb_rectangle_t>& out);

// Cuts `window`'s bounding shape to `banded` (YX-banded, half-open, window coordinates) on
// connection `c`, without waiting for the server. The input shape, never set, follows it:
// the pointer reaches the window only inside the outline. An empty list makes the window
// invisible and click-through.
//
// `check` carries the previous request of this window: its verdict is read if the server's
// answers have shown it by now, never waited for, so an outline costs no round trip.
// false when the list cannot be sent (not banded, out of range, no connection) or when the
// server is known to have refused the previous outline.
//
// `flush`: hand the request to the server now. A caller that sends the window's picture
// right after passes false and flushes once for both: one write, one wake-up of the server.
bool SetShape(xcb_connection_t* c, uint32_t window, std::span<const Rect> banded,
              std::optional<uint32_t>& check, bool flush = true);

// The verdict on an outline still waiting for one (see above), waited for; true when there
// is none.
bool CheckShape(xcb_connection_t* c, std::optional<uint32_t>& check);
// The same without waiting: false only when the server is known to have refused it.
bool PollShape(xcb_connection_t* c, std::optional<uint32_t>& check);

// Whether request number `a` was sent no later than `b` (numbers wrap around).
inline bool sentNoLater(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) <= 0;
}

}  // namespace tk::x11
