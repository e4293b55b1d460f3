// Program-wide state and the start of the program.
#pragma once

#include "toolkit/toolkit.h"

namespace pakilo {

// Which dialog is open: 0 none, 1 settings, 2 about box, 4 picture folder switch running.
extern float ActiveDialog;
// The window that was in the foreground when the program started.
extern tk::WindowHandle StartupForeground;

// The icon of the about box, the progress window and the settings dialog.
tk::Picture AppIcon();

// Puts every program-wide value back to its state at program start, then loads the
// start-up form. The backends' main() and the scenario tests start the program here.
void StartProgram(tk::Application& app);

}  // namespace pakilo
