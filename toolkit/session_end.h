// The end of the user's session (logging out, shutting down; SIGTERM or SIGHUP on Linux,
// WM_QUERYENDSESSION and WM_ENDSESSION on Windows). The program says what must not be lost
// then; the backends run it once, inside an event dispatch, and then end the program.
#pragma once

#include <functional>

namespace tk {

// Replaces the handler; an empty one does nothing.
void SetSessionEndHandler(std::function<void()> handler);

// Runs the handler the first time it is called after SetSessionEndHandler, and does nothing
// afterwards, as several windows and signals may report the one ending.
void RunSessionEnd();

}  // namespace tk
