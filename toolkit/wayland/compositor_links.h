// The desktop links of the compositors that say where the focused window is (sway's IPC,
// KWin's script), opened from the Wayland module (pakilo-wayland.so, see layer_shell.h) so
// that a program on X maps none of their code. Each is nullptr with the reason in `error` when
// the compositor does not answer or the module cannot be loaded; an open link takes
// `fallback`, the link that does what the compositor cannot (keys, the task bar hint), and
// leaves it alone otherwise.
#pragma once

#include <memory>
#include <string>

#include "toolkit/desktop_link.h"

namespace tk::wayland {

std::unique_ptr<DesktopLink> OpenSwayLink(const std::string& socket, int timeoutMs,
                                          std::string* error,
                                          std::unique_ptr<DesktopLink>& fallback);
std::unique_ptr<DesktopLink> OpenKWinLink(int timeoutMs, std::string* error,
                                          std::unique_ptr<DesktopLink>& fallback);

}  // namespace tk::wayland
