#pragma once

namespace tk::qt {

// Lets SIGTERM and SIGHUP end the program through its session end (toolkit/session_end.h).
// Needs a running QCoreApplication; installing twice does nothing.
void InstallSessionEndSignals();

}  // namespace tk::qt
