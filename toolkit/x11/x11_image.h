// A window's picture sent straight to the X server on the GUI toolkit's own connection
// (SharedConnection), past the toolkit's painting and backing store.
#pragma once

#include <cstdint>
#include <map>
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
    // 0xRRGGBB visual on a little-endian machine, or depth 32 with 0xAARRGGBB words
    // (premultiplied alpha, see alpha()).
    bool prepare(uint32_t window);
    // The prepared window has an alpha channel: the words put must carry it.
    [[nodiscard]] bool alpha() const { return usable_ && depth_ == 32; }

    // Sends the part `area` of a `width` x `height` picture (rows of `width` words) to the
    // same place in the prepared window. false when nothing could be sent.
    bool put(const Pixel* pixels, int32_t width, int32_t height, Rect area);
    // Shows the part `area` of a frame that `key` names (equal keys, equal pictures). A
    // frame is kept in the server as a pixmap the first time it is shown whole, while the
    // kept frames stay within the budget, and shown again by one copy from there; beyond
    // the budget it is put as by `put`. false when nothing could be sent.
    bool showFrame(uint64_t key, const Pixel* pixels, int32_t width, int32_t height, Rect area);
    // The same for a frame kept already, without its pixels: false (and nothing sent) when
    // the server keeps no `width` x `height` frame under `key`, which showFrame then sends.
    bool showKept(uint64_t key, int32_t width, int32_t height, Rect area);
    // Lets go of every kept frame (the pictures they came from are going).
    void dropFrames();
    // Bytes of frames the server keeps for this window, and the most it may keep.
    [[nodiscard]] uint64_t keptBytes() const { return keptBytes_; }
    [[nodiscard]] size_t keptFrames() const { return kept_.size(); }
    void setBudget(uint64_t bytes) { budget_ = bytes; }
    // Whether the server tells the toolkit when part of the window needs painting again and
    // when the window moves or changes its size. The mascot's outline changes on almost
    // every frame and the server exposes what it adds each time, which the frame that
    // follows paints anyway; its size and place are the program's own. Either event would
    // only wake the toolkit's reader thread and its loop. Whoever quiets the window repaints
    // when something that covered it goes (see DesktopLink::takeUncovered), and lets the
    // toolkit hear again before it unmaps the window, so that the toolkit sees it go.
    void setQuiet(bool quiet);
    // Fills `area` of the window with `colour`.
    bool fill(Pixel colour, Rect area);
    // Hands what was sent to the server now rather than when the toolkit next waits.
    void flush();

  private:
    struct Kept {
        uint32_t pixmap = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint64_t lastShown = 0;  // the value of shows_ when last shown
    };
    void release();
    bool putTo(uint32_t drawable, const Pixel* pixels, int32_t width, int32_t height, Rect area);
    // Makes room for `bytes` by letting go of frames not shown for a long while.
    bool roomFor(uint64_t bytes);

    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    bool usable_ = false;
    uint8_t depth_ = 24;
    uint32_t eventMask_ = 0;   // the toolkit's events on the window, as prepare found them
    std::vector<Pixel> rows_;  // the part of a picture narrower than its rows
    std::map<uint64_t, Kept> kept_;
    uint64_t keptBytes_ = 0;
    // 32 MB: a set of 51 frames of 240 x 320 pixels, more than the region store takes.
    uint64_t budget_ = uint64_t{32} << 20;
    uint64_t shows_ = 0;
};

}  // namespace tk::x11
