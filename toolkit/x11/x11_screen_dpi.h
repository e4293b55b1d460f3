// The screen's resolution as the user has set it up on X, and the window manager hints that
// tell a manager which decorations and functions a window has.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string_view>

namespace tk::x11 {

// Dots per inch, horizontal and vertical.
struct Dpi {
    double x = 96;
    double y = 96;
};

// "Xft.dpi" from a resource database text (the root window's RESOURCE_MANAGER), when it
// holds a positive number.
std::optional<double> XftDpi(std::string_view resources);

// The screen's dpi: Xft.dpi when the user's resources set it (desktops set it to scale
// everything), else the server's own idea from the screen's size in millimetres.
Dpi ScreenDpi(xcb_connection_t* c, const xcb_screen_t* screen);

// _MOTIF_WM_HINTS for a framed window: a border and a title bar with the window menu, moving,
// the close function when it has a close button, and nothing that a fixed window lacks
// (no resizing, minimising or maximising).
struct MotifHints {
    uint32_t flags = 0;
    uint32_t functions = 0;
    uint32_t decorations = 0;
    int32_t inputMode = 0;
    uint32_t status = 0;
};
MotifHints FixedDialogHints(bool closeButton);
// Sets the property on `window` (no round trip).
void SetMotifHints(xcb_connection_t* c, xcb_window_t window, const MotifHints& hints);

}  // namespace tk::x11
