// The desktop as the Linux backend sees it through the X server: the active window, its title
// and frame rectangle, the work area, activation, synthetic keys and the task bar hint.
// Window outlines go on the GUI toolkit's own connection instead (x11_shape.h).
//
// A Desktop drains the events of its connection itself (xcb_poll_for_event), so it needs a
// connection of its own, not the one a GUI toolkit reads: `open` makes one. Window ids are
// the server's, so the windows of another connection can be named freely. It listens for
// property and structure changes of the root window and of the window it was last asked
// about, and answers repeated questions from its cache: a tick that finds nothing changed
// costs no round trip to the server.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "toolkit/desktop_link.h"
#include "toolkit/types.h"
#include "toolkit/x11/x11_stacking.h"
#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

class Desktop final : public DesktopLink {
  public:
    // What this session offers; the backend turns it into the toolkit's capability record.
    struct Caps {
        bool activeWindow = false;  // an EWMH window manager that publishes _NET_ACTIVE_WINDOW
        bool frameExtents = false;  // ... and _NET_FRAME_EXTENTS
        bool workArea = false;      // ... and _NET_WORKAREA
        bool xtest = false;         // the XTEST extension (synthetic keys)
        bool shape = false;         // the SHAPE extension (window outlines)
    };

    // Connects to `display` (nullptr: $DISPLAY) and owns the connection; nullptr with a
    // reason in `error` when there is no server to talk to.
    static std::unique_ptr<Desktop> open(const char* display, std::string* error);

    // Borrows `c`, which nobody else may read events from; `screen` is its screen number.
    Desktop(xcb_connection_t* c, int screen);
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    [[nodiscard]] bool ok() const;  // the connection works and the screen exists
    [[nodiscard]] Caps capabilities() const { return caps_; }
    [[nodiscard]] Offers offers() const override;

    // The window named by the root's _NET_ACTIVE_WINDOW, or 0: none, no such window manager,
    // or a window that no longer exists (the property can outlive its window briefly).
    uint64_t foregroundWindow() override;
    // _NET_WM_NAME, else WM_NAME (Latin-1 or COMPOUND_TEXT), as UTF-8; "" if none or gone.
    std::string title(uint64_t w) override;
    // The window's rectangle as the user sees it, frame included: the client's position on
    // the root minus _NET_FRAME_EXTENTS, its size plus them. false when the window is gone.
    bool outerRect(uint64_t w, tk::Rect& r) override;
    // _NET_WORKAREA of the current desktop; the whole screen without such a window manager.
    tk::Rect workArea() override;

    // Asks the window manager to activate `w` (as a pager would), else focuses it directly.
    bool activate(uint64_t w) override;
    // A synthetic key press or release of a Windows virtual key; VK_MENU (0x12, Alt) and
    // VK_TAB (0x09) are known. false for other keys, without XTEST or without a keycode.
    bool sendKey(uint8_t vk, bool up) override;
    // Keeps `w` out of task bars and pagers (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER). An
    // unmapped window gets the atoms in its _NET_WM_STATE, which the window manager reads
    // when it maps the window; a mapped one asks the window manager. false when refused.
    bool setSkipTaskbar(uint64_t w, bool mapped) override;
    // The RandR 1.5 monitors (x11_monitors.cpp); empty without RandR 1.5.
    std::vector<tk::Rect> monitors() override;
    // _NET_WM_DESKTOP 0xFFFFFFFF and _NET_WM_STATE_STICKY (x11_workspaces.cpp): on an unmapped
    // window as properties the window manager reads when it maps it, on a mapped one as
    // requests to the window manager.
    bool setOnAllDesktops(uint64_t w, bool mapped) override;

    // Keeps our override-redirect window `w` above the managed windows (x11_stacking.h).
    void keepAbove(uint64_t w) override;
    [[nodiscard]] bool keepsAbove() const override { return stack_.active(); }
    bool takeUncovered() override;
    // Whoever asks for the socket watches it from then on and calls pumpEvents when it is
    // readable; the queries then take only the events already read, which saves a read of
    // the socket (a system call) per query batch, once per tick.
    [[nodiscard]] int eventSocket() const override;
    void pumpEvents() override { pump(true); }
    [[nodiscard]] const StackKeeper& stacking() const { return stack_; }

    // Handles the events that arrived so far; every query above does this first. `read`:
    // also read the socket when its watcher would.
    void pump(bool read = false);
    // Within a batch (one tick of the program, say), only the first query reads the socket;
    // the others take what that read and the replies meanwhile brought. A tick asks for the
    // title and the corner several times, and each empty read is a system call.
    void beginBatch() override {
        ++batchDepth_;
        readInBatch_ = false;
    }
    // At the end of the outermost batch, the events that came in with its replies are
    // handled: nothing would wake the program for them, the socket has been read already.
    void endBatch() override;
    // Replies this Desktop has waited for since it was made, so that tests and benchmarks
    // can see what a query costs.
    [[nodiscard]] uint64_t roundTrips() const { return roundTrips_; }
    // Reads of the socket for events so far.
    [[nodiscard]] uint64_t socketReads() const { return socketReads_; }
    [[nodiscard]] xcb_connection_t* connection() const { return c_; }
    [[nodiscard]] xcb_window_t root() const { return root_; }

  private:
    // One window on the way from the tracked window up to the root: its place in its parent
    // and its size, as the server last told.
    struct Link {
        xcb_window_t id = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t border = 0;
        // The request that read it: events the server sent before it had answered that are
        // older news than the answer.
        uint32_t readAt = 0;
    };
    // The window last asked about, with what is known of it. Its rectangle is worked out from
    // the geometry of it and its ancestors and from its frame extents, read once; after that
    // the ConfigureNotify of each of them and the PropertyNotify of the extents keep it, so
    // that a window moving or being resized costs no question to the server.
    struct Tracked {
        xcb_window_t id = 0;
        bool gone = false;
        std::optional<std::string> title;
        std::vector<Link> chain;  // the window, then each parent up to a child of the root
        std::optional<std::vector<uint32_t>> extents;  // _NET_FRAME_EXTENTS, 4 values
        [[nodiscard]] bool inChain(xcb_window_t w) const;
    };

    Desktop(xcb_connection_t* c, int screen, bool owned);
    void readCapabilities();
    std::vector<tk::Rect> readMonitors();
    void handle(const xcb_generic_event_t* e);
    void track(xcb_window_t w);
    void untrack();
    void forgetChain();
    bool readChain(xcb_window_t w);
    [[nodiscard]] std::optional<tk::Rect> chainRect() const;
    xcb_window_t findClient(xcb_window_t w);
    bool hasProperty(xcb_window_t w, xcb_atom_t property);
    std::optional<std::string> readTitle(xcb_window_t w);

    uint32_t readActiveWindow();
    tk::Rect readWorkArea();
    std::optional<xcb_keycode_t> keycodeFor(uint32_t keysym);
    void watchFocusGrabs(bool on);
    void awaitSwitcherGrab();
    [[nodiscard]] uint32_t eventMaskFor(
        xcb_window_t w) const;  // what this Desktop listens for on `w`
    void reselect(xcb_window_t w);
    // Fetches a property's value (at most `maxBytes`); nullopt when it or the window is absent.
    struct Property {
        xcb_atom_t type = 0;
        uint8_t format = 0;
        std::string bytes;
    };
    xcb_get_property_cookie_t askProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                          uint32_t maxBytes);
    std::optional<Property> property(xcb_get_property_cookie_t cookie);
    std::vector<uint32_t> cardinals(xcb_get_property_cookie_t cookie);
    template <typename Reply>
    Reply* reply(Reply* r) {
        ++roundTrips_;
        return r;
    }

    xcb_connection_t* c_ = nullptr;
    bool owned_ = false;
    xcb_window_t root_ = 0;
    tk::Rect screenRect_;
    uint8_t screenChangeEvent_ = 0;  // RRScreenChangeNotify's response type; 0 without RandR
    Atoms atoms_;
    Caps caps_;
    bool capsDirty_ = false;
    uint64_t roundTrips_ = 0;
    uint64_t socketReads_ = 0;
    int batchDepth_ = 0;
    mutable bool watched_ = false;  // someone watches the socket (eventSocket)
    bool readInBatch_ = false;

    std::optional<uint32_t> active_;  // the root's _NET_ACTIVE_WINDOW as last read
    std::optional<tk::Rect> workArea_;
    Tracked tracked_;
    StackKeeper stack_;
    // The screen took a new size: the server may have dropped what our windows showed, and
    // an override-redirect window that listens for no exposures hears nothing of it.
    bool screenResized_ = false;
    std::optional<std::vector<tk::Rect>> monitors_;  // as last read, until the screen changes
    std::vector<xcb_keysym_t> keysyms_;              // the keyboard mapping, read on first use
    uint8_t keysymsPerCode_ = 0;
    xcb_keycode_t minKeycode_ = 0;
    xcb_window_t focusWatch_ = 0;   // the focused window while a synthetic Alt is down
    bool keyboardGrabbed_ = false;  // someone holds the keyboard, as focusWatch_'s events say
    bool sawGrab_ = false;          // ... and did so since Alt went down
};

}  // namespace tk::x11
