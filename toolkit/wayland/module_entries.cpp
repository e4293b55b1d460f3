// The entry points of pakilo-wayland.so that layer_module.cpp looks up by name: C names, so
// that the executable finds them with dlsym; C++ types across, as both sides are built
// together with one compiler and library.
#include <memory>
#include <string>

#include "toolkit/wayland/kwin_desktop.h"
#include "toolkit/wayland/sway_desktop.h"

using tk::DesktopLink;

extern "C" DesktopLink* pakilo_sway_link_open(const std::string& socket, int timeoutMs,
                                              std::string* error,
                                              std::unique_ptr<DesktopLink>& fallback) {
    std::unique_ptr<tk::wayland::SwayDesktop> sway =
        tk::wayland::SwayDesktop::open(socket, timeoutMs, error);
    if (!sway) return nullptr;
    sway->setFallback(std::move(fallback));
    return sway.release();
}

extern "C" DesktopLink* pakilo_kwin_link_open(int timeoutMs, std::string* error,
                                              std::unique_ptr<DesktopLink>& fallback) {
    std::unique_ptr<tk::wayland::KWinDesktop> kwin =
        tk::wayland::KWinDesktop::open(timeoutMs, error);
    if (!kwin) return nullptr;
    kwin->setFallback(std::move(fallback));
    return kwin.release();
}
