// The desktop as KWin tells it, on a Plasma Wayland session: the active window, native Wayland
// ones included, its title and frame, and handing the foreground to a window. Xwayland shows
// the X side only the X windows; KWin's scripting can see them all, so the link loads a small
// script into KWin (kwin_script.*) that calls us over the session bus whenever the active
// window changes, moves or is retitled (kwin_report.*). The rest (the work area, keys, the
// task bar hint, stacking the mascot) goes to the X11 link of the program's Xwayland
// connection, and so does everything when KWin goes away.
//
// No query waits for KWin: each batch (a tick) reads the calls that have arrived.
#pragma once

#include <memory>
#include <string>

#include "toolkit/wayland/compositor_link.h"
#include "toolkit/wayland/kwin_bus.h"
#include "toolkit/wayland/kwin_report.h"

namespace tk::wayland {

class KWinDesktop final : public CompositorLink {
  public:
    // When KWin owns org.kde.KWin on the session bus: loads the script and waits up to
    // `timeoutMs` for its first report. nullptr with a reason in `error` otherwise (no bus,
    // no KWin, the script refused).
    static std::unique_ptr<KWinDesktop> open(int timeoutMs, std::string* error);
    // Unloads the scripts from KWin and removes their files.
    ~KWinDesktop() override;
    KWinDesktop(const KWinDesktop&) = delete;
    KWinDesktop& operator=(const KWinDesktop&) = delete;

    uint64_t foregroundWindow() override;
    std::string title(uint64_t w) override;
    bool outerRect(uint64_t w, Rect& r) override;
    Rect workArea() override;
    // Makes `w` KWin's active window through a one-line script (Xwayland's keys never reach
    // KWin's switcher, and its focus rules may refuse an X client's request).
    bool activate(uint64_t w) override;

    // Reads the calls that have arrived (once per batch); every query does this first.
    void pump();
    [[nodiscard]] bool connected() const;

  private:
    KWinDesktop() = default;
    bool loadScript(const std::string& path, const std::string& plugin, const std::string& text,
                    int timeoutMs, std::string* error);
    void take(const BusMessage& m);

    std::unique_ptr<SessionBus> bus_;
    std::string kwin_;  // the unique name that owns org.kde.KWin: the only caller we hear
    std::string reportPath_, reportPlugin_;
    std::string activatePath_, activatePlugin_;
    bool activateLoaded_ = false;
    bool lost_ = false;  // KWin left the bus (or was replaced): the X side is all there is
    KWinWindows windows_;
};

}  // namespace tk::wayland
