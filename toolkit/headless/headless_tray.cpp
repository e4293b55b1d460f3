// The simulated desktop's notification area, its monitors and the session's start entry.
#include "toolkit/headless/headless_backend.h"

namespace tk::headless {

std::vector<MonitorInfo> HeadlessBackend::monitors() {
    if (!caps.monitors) return {};
    return monitorList;
}

bool HeadlessBackend::showTrayIcon(Form& owner, Menu& menu, const Picture& icon,
                                   const std::string& tip) {
    if (!caps.trayIcon) return false;
    tray_ = {true, &owner, &menu, icon, tip};
    record("trayicon", tip, "shown");
    return true;
}

void HeadlessBackend::removeTrayIcon() {
    if (!tray_.shown) return;
    // Clearing the whole state also drops the menu pointer, which is how openTrayMenu notices that
    // a handler took the icon away.
    tray_ = {};
    record("trayicon", {}, "removed");
}

bool HeadlessBackend::setStartWithSession(bool on) {
    // The request is recorded before the refusal is decided, so a refused one still shows in the
    // record while sessionEntry keeps its former value.
    record("session", on ? "on" : "off");
    if (refuseSessionEntry) return false;
    sessionEntry = on;
    return true;
}

// Visible items come back joined by "|": a checked Show and a plain Quit give "✓Show|Quit". The
// choice is compared with the bare caption, so "Show" picks the first; hidden, disabled and
// separator items cannot be picked.
std::string HeadlessBackend::openTrayMenu(const std::string& choice) {
    if (!tray_.shown || tray_.menu == nullptr) return {};
    Menu& root = *tray_.menu;
    input::trayMenuOpening(root);
    // The Opening event may have ended the program or taken the icon away.
    if (!tray_.shown || tray_.menu != &root) return {};
    std::string shown;
    Menu* chosen = nullptr;
    for (Menu* m : root.items()) {
        if (!m->visible()) continue;
        if (!shown.empty()) shown += "|";
        shown += (m->checked() ? "✓" : "") + m->caption();
        if (chosen == nullptr && !choice.empty() && m->enabled() && !m->isSeparator() &&
            m->caption() == choice) {
            chosen = m;
        }
    }
    // Recorded before the item's handler runs, so that whatever the handler records comes after
    // the menu.
    record("tray", shown, chosen != nullptr ? chosen->caption() : std::string());
    if (chosen != nullptr) input::trayItemChosen(*chosen);
    return shown;
}

}  // namespace tk::headless
