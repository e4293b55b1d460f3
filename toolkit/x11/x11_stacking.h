// Keeping an override-redirect window of ours above the windows a window manager stacks.
// No window manager stacks such a window, so we do: the root's substructure events tell
// every change of the stacking order of its children, and the window is raised when a
// managed window comes above it and is mapped. Nothing is asked per tick.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <set>

namespace tk::x11 {

class StackKeeper {
  public:
    // `c` must select SubstructureNotify on `root` and hand every event to handle().
    StackKeeper() = default;
    StackKeeper(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

    // Keeps `w` (a child of the root) on top from now on; 0 stops.
    void keep(xcb_window_t w);
    [[nodiscard]] xcb_window_t kept() const { return kept_; }
    [[nodiscard]] bool active() const { return kept_ != 0; }
    // One event of the connection; raises the kept window when it must.
    void handle(const xcb_generic_event_t* e);

    // Whether something over the kept window went away, moved or was lowered, or the kept
    // window was raised, since the last call: part of it may need painting again.
    bool takeUncovered() {
        const bool was = uncovered_;
        uncovered_ = false;
        return was;
    }

    // How often the window was raised, and how often the order had to be read afresh
    // (one round trip each), for tests and benchmarks.
    [[nodiscard]] uint64_t raises() const { return raises_; }
    [[nodiscard]] uint64_t rereads() const { return rereads_; }

  private:
    struct Known {
        bool mapped = false;
        bool overrideRedirect = false;
    };
    // Reads the children of the root, which of them lie above the kept window and whether
    // they are mapped and managed: when keeping starts and when the kept window itself is
    // restacked.
    void reread();
    // A mapped managed window above ours: raise ours.
    void raiseIfCovered();
    // A window above the kept one goes, moves or is lowered: if it was mapped, part of the
    // kept window may show again.
    void leaves(xcb_window_t w);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t kept_ = 0;
    xcb_window_t below_ = 0;  // the sibling right below the kept window, as last seen
    bool keptMapped_ = false;
    bool uncovered_ = false;
    std::map<xcb_window_t, Known> known_;  // the root's children but the kept one
    std::set<xcb_window_t> above_;         // those of them above the kept window
    uint64_t raises_ = 0;
    uint64_t rereads_ = 0;
};

}  // namespace tk::x11
