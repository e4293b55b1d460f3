// RandR screen change notices: a mode switch or a monitor that comes and goes changes the
// root window's size and the work area, and the resting place of the mascot with them.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "toolkit/types.h"

namespace tk::x11 {

// Asks for RRScreenChangeNotify on root; returns the event's response type, 0 when the
// server has no RandR.
uint8_t SelectScreenChanges(xcb_connection_t* c, xcb_window_t root);

// The root window's new size when e is such a notice for root (responseType from above).
std::optional<tk::Rect> ScreenChanged(const xcb_generic_event_t* e, uint8_t responseType,
                                      xcb_window_t root);

}  // namespace tk::x11
