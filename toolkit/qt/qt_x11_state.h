// Window manager hints that Qt does not set for us.
#pragma once

#include <cstdint>

#include "toolkit/qt/x11_desktop.h"

namespace tk::qt {

// Keeps `window` out of task bars and pagers (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER).
// An unmapped window gets the atoms in its _NET_WM_STATE, which the window manager reads when
// it maps the window; a mapped one asks the window manager. false when the server refused.
bool SetSkipTaskbar(x11::Desktop& desktop, uint32_t window, bool mapped);

// Waits until the X server has handled everything Qt asked of it so far, so that requests
// made on another connection about Qt's windows (which may be brand new) find them.
void SyncQtConnection();

}  // namespace tk::qt
