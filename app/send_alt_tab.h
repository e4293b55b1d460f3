#pragma once

namespace pakilo {

// A synthetic Alt+Tab: the desktop switches to the next window, as when the user presses it.
void SendAltTab();

}  // namespace pakilo
