// Asks the window manager what frame it will put around a dialog, before any is mapped.
#pragma once

#include <optional>

#include "toolkit/toolkit.h"

namespace tk::x11 {

// The frame a fixed-size dialog gets, by _NET_REQUEST_FRAME_EXTENTS on a window that is never
// mapped; nullopt without an X server, without such a window manager, or when it gives no
// answer within timeoutMs.
std::optional<NonClient> RequestDialogFrame(int timeoutMs);

}  // namespace tk::x11
