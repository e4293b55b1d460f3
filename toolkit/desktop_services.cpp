// The desktop's services beyond the program's windows: the monitors, the notification-area
// icon and the entry that starts the program with the user's session.
#include <algorithm>
#include <limits>

#include "toolkit/toolkit.h"

namespace tk {

namespace {
Backend& backend() {
    return Application::current().backend();
}

int64_t overlap(const Rect& a, const Rect& b) {
    const int64_t w = std::min<int64_t>(a.right, b.right) - std::max<int64_t>(a.left, b.left);
    const int64_t h = std::min<int64_t>(a.bottom, b.bottom) - std::max<int64_t>(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far a rectangle lies from another, along the axis where they are furthest apart.
int64_t distance(const Rect& a, const Rect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
    return std::max(dx, dy);
}
}  // namespace

std::vector<MonitorInfo> Monitors() {
    std::vector<MonitorInfo> list = backend().monitors();
    if (list.empty()) {
        const Rect screen{0, 0, backend().screenWidthPx(), backend().screenHeightPx()};
        Rect work = screen;
        work.bottom = backend().workAreaHeightPx();
        list.push_back({screen, work});
    }
    return list;
}

MonitorInfo MonitorOfRect(const std::vector<MonitorInfo>& monitors, const Rect& r) {
    if (monitors.empty()) return {};
    // Ties go to the earlier monitor, the primary first, as the platform's own choice does.
    const MonitorInfo* best = &monitors.front();
    int64_t bestOverlap = -1;
    for (const MonitorInfo& m : monitors) {
        const int64_t o = overlap(m.area, r);
        if (o > bestOverlap) {
            best = &m;
            bestOverlap = o;
        }
    }
    if (bestOverlap > 0) return *best;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (const MonitorInfo& m : monitors) {
        const int64_t d = distance(m.area, r);
        if (d < nearest) {
            best = &m;
            nearest = d;
        }
    }
    return *best;
}

bool ShowTrayIcon(Form& owner, Menu& menu, const Picture& icon, const std::string& tip) {
    Application& a = Application::current();
    if (a.trayOwner() != nullptr && a.trayOwner() != &owner) RemoveTrayIcon();
    if (!backend().showTrayIcon(owner, menu, icon, tip)) {
        a.setTrayOwner(nullptr);
        return false;
    }
    a.setTrayOwner(&owner);
    return true;
}

void RemoveTrayIcon() {
    Application& a = Application::current();
    if (a.trayOwner() == nullptr) return;
    a.setTrayOwner(nullptr);
    backend().removeTrayIcon();
}

bool StartsWithSession() {
    return backend().startsWithSession();
}

bool SetStartWithSession(bool on) {
    return backend().setStartWithSession(on);
}

namespace input {

void trayMenuOpening(Menu& root) {
    Application::current().dispatch([&root] {
        if (root.Opening) root.Opening();
    });
}

void trayItemChosen(Menu& item) {
    Application::current().dispatch([&item] {
        if (item.visible() && item.enabled() && !item.isSeparator() && item.Click) item.Click();
    });
}

}  // namespace input

}  // namespace tk
