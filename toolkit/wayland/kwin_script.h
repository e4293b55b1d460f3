// The KWin scripts the program loads (JavaScript, KWin's scripting API of Plasma 5.27, with the
// names Plasma 6 gave the same calls where they differ). Written to a private file at start
// and loaded over the session bus by the link (kwin_desktop.*).
#pragma once

#include <optional>
#include <string>

namespace tk::wayland {

// Whether `name` is a unique bus name (":1.42"): the only thing of ours a script embeds
// besides a window's uuid, so nothing else can reach the JavaScript text.
bool IsUniqueBusName(const std::string& name);

// The script that reports the active window to `service` (our unique bus name) as
// kwin_report.h describes; nullopt when `service` is not a unique name.
std::optional<std::string> KWinReportScript(const std::string& service);

// A script that makes the window with KWin's id `uuid` the active one; nullopt when `uuid`
// is not such an id.
std::optional<std::string> KWinActivateScript(const std::string& uuid);

}  // namespace tk::wayland
