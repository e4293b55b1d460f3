// The monitors: RandR's through the desktop link on X, Qt's screens elsewhere. The part of a
// monitor that windows may use is where it meets the desktop's work area.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {

namespace {
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // A monitor the work area misses altogether (a dock over all of it) keeps its own area.
    if (r.right <= r.left || r.bottom <= r.top) return a;
    return r;
}
}  // namespace

std::vector<MonitorInfo> QtBackend::monitors() {
    std::vector<MonitorInfo> out;
    if (desktop_) {
        const std::vector<Rect> areas = desktop_->monitors();
        if (areas.size() < 2) return out;
        const Rect work = desktop_->workArea();
        for (const Rect& a : areas) out.push_back({a, intersect(a, work)});
    } else {
        QScreen* primary = QGuiApplication::primaryScreen();
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            const QRect w = s->availableGeometry();
            const MonitorInfo m{{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()},
                                {w.x(), w.y(), w.x() + w.width(), w.y() + w.height()}};
            if (s == primary) {
                out.insert(out.begin(), m);
            } else {
                out.push_back(m);
            }
        }
        if (out.size() < 2) out.clear();
    }
    return out;
}

}  // namespace tk::qt
