// What the desktop tests need besides the code under test: their own view of the X server,
// read with plain requests, and a way to wait for the window manager.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace x11test {

// Polls `ready` until it holds or about ten seconds have passed; the window manager reacts
// asynchronously, so the tests wait for a state, never for a time.
bool waitUntil(const std::function<bool()>& ready);

class RawX {
  public:
    RawX();
    ~RawX();
    RawX(const RawX&) = delete;
    RawX& operator=(const RawX&) = delete;

    bool ok() const;
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name);
    std::vector<uint32_t> cardinals(xcb_window_t w, const char* property);
    void setProperty(xcb_window_t w, const char* property, xcb_atom_t type, uint8_t format,
                     const std::string& bytes);
    void setCardinals(xcb_window_t w, const char* property, const std::vector<uint32_t>& v);
    void deleteProperty(xcb_window_t w, const char* property);
    uint32_t activeWindow();                     // the root's _NET_ACTIVE_WINDOW as stored
    bool exists(xcb_window_t w);                 // the server still knows the window
    xcb_window_t topLevel(xcb_window_t w);       // its ancestor that is a child of the root
    bool geometry(xcb_window_t w, tk::Rect& r);  // position in its parent, size with border
    // Asks the window manager to put the frame's outer corner at (x, y).
    void moveFrame(xcb_window_t w, int32_t x, int32_t y);

  private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

}  // namespace x11test
