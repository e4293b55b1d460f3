// A window's picture sent straight to the X server on the GUI toolkit's own connection
// (SharedConnection), past the toolkit's painting and backing store.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/types.h"

namespace tk::x11 {

// Puts 0xFFRRGGBB pictures into one window: a graphics context made once per window, the
// picture in as few requests as the server takes, no reply waited for. Requests go out in
// order with everything else the toolkit and the outline code send on that connection.
class X11ImagePut {
  public:
    X11ImagePut() = default;
    ~X11ImagePut();
    X11ImagePut(const X11ImagePut&) = delete;
    X11ImagePut& operator=(const X11ImagePut&) = delete;

    // Readies `window` (asked once per window, one round trip): true when it takes the
    // words as they are, which is depth 24 with 32-bit little-endian pixels of a
    // 0xRRGGBB visual on a little-endian machine.
    bool prepare(uint32_t window);

    // Sends the part `area` of a `width` x `height` picture (rows of `width` words) to the
    // same place in the prepared window. false when nothing could be sent.
    bool put(const Pixel* pixels, int32_t width, int32_t height, Rect area);
    // Fills `area` of the window with `colour`.
    bool fill(Pixel colour, Rect area);
    // Hands what was sent to the server now rather than when the toolkit next waits.
    void flush();

  private:
    void release();

    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    bool usable_ = false;
    std::vector<Pixel> rows_;  // the part of a picture narrower than its rows
};

}  // namespace tk::x11
