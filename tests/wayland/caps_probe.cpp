// What the Linux backend makes of the session it starts in, for the Wayland end-to-end
// scripts: the platform chosen as the program chooses it, then one line of the capability
// record and one of the foreground window as the desktop link reports it:
//
//   windowSource=SwayIpc keysReachSwitcher=0 foregroundWindow=1 workArea=1 mascotWindow=LayerShell
//   foreground=TITLE|LEFT TOP RIGHT BOTTOM|WORK_LEFT WORK_TOP WORK_RIGHT WORK_BOTTOM
#include <QApplication>
#include <cstdio>
#include <string>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_platform_choice.h"

namespace {
const char* sourceName(tk::Capabilities::WindowSource s) {
    switch (s) {
        case tk::Capabilities::WindowSource::None:
            return "None";
        case tk::Capabilities::WindowSource::WindowSystem:
            return "WindowSystem";
        case tk::Capabilities::WindowSource::SwayIpc:
            return "SwayIpc";
        case tk::Capabilities::WindowSource::KWinScript:
            return "KWinScript";
    }
    return "?";
}
}  // namespace

int main(int argc, char** argv) {
    tk::qt::ChooseQtPlatform();
    QApplication app(argc, argv);
    tk::qt::QtBackend backend;
    const tk::Capabilities& c = backend.capabilities();
    const bool layer = c.mascotWindow == tk::Capabilities::MascotWindow::LayerShell;
    std::printf(
        "windowSource=%s keysReachSwitcher=%d foregroundWindow=%d workArea=%d "
        "mascotWindow=%s\n",
        sourceName(c.windowSource), c.keysReachSwitcher ? 1 : 0, c.foregroundWindow ? 1 : 0,
        c.workArea ? 1 : 0, layer ? "LayerShell" : "WindowSystem");
    tk::DesktopLink* d = backend.desktop();
    if (d == nullptr) return 0;
    const uint64_t w = d->foregroundWindow();
    tk::Rect r;
    const bool placed = w != 0 && d->outerRect(w, r);
    const tk::Rect a = d->workArea();
    std::printf("foreground=%s|%d %d %d %d|%d %d %d %d\n", w != 0 ? d->title(w).c_str() : "",
                placed ? r.left : 0, placed ? r.top : 0, placed ? r.right : 0,
                placed ? r.bottom : 0, a.left, a.top, a.right, a.bottom);
    return 0;
}
