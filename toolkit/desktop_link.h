// A backend's link to the desktop it runs on, beside its widgets: the other programs'
// windows, the work area, activation, synthetic keys and the task bar hint. The X11 layer
// (toolkit/x11) is one; another window system's link stands beside it with the same calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace tk {

class DesktopLink {
  public:
    virtual ~DesktopLink() = default;

    // What this session offers, as the toolkit's capability record has it.
    struct Offers {
        bool foregroundWindow = false;
        bool workArea = false;
        bool syntheticKeys = false;
        bool windowShape = false;
        bool frameExtents = false;  // the frame a window manager will put around a dialog
    };
    [[nodiscard]] virtual Offers offers() const = 0;

    // The foreground window, 0 for none.
    virtual uint64_t foregroundWindow() = 0;
    // Its title as UTF-8, "" when it has none or is gone.
    virtual std::string title(uint64_t w) = 0;
    // The rectangle the user sees, frame included, in screen pixels; false when gone.
    virtual bool outerRect(uint64_t w, Rect& r) = 0;
    // The screen less the task bars and docks.
    virtual Rect workArea() = 0;
    // Hands the foreground to `w`.
    virtual bool activate(uint64_t w) = 0;
    // A synthetic key press or release of a Windows virtual key (Alt and Tab are known).
    virtual bool sendKey(uint8_t vk, bool up) = 0;
    // Keeps a window of ours out of the task bar; `mapped`: it is on the screen already.
    virtual bool setSkipTaskbar(uint64_t w, bool mapped) = 0;

    // Keeps `w`, an override-redirect window of ours that no window manager stacks, above
    // the windows one does: raised whenever one comes above it. 0 stops.
    virtual void keepAbove(uint64_t w) { (void)w; }
    // Whether the window given to keepAbove is kept above (this link watches the stacking).
    [[nodiscard]] virtual bool keepsAbove() const { return false; }
    // Whether a window over that window went away, moved or was lowered since the last
    // call, the window itself was raised or the screen took a new size: what it uncovered
    // must be painted again.
    virtual bool takeUncovered() { return false; }
    // The socket that brings the desktop's news, -1 for none; pumpEvents() handles what
    // came, so that the news is acted on when it comes rather than at the next query.
    [[nodiscard]] virtual int eventSocket() const { return -1; }
    virtual void pumpEvents() {}
    // The monitors' rectangles in screen pixels, the primary first; empty when the session
    // tells of none (the screen is then the one monitor).
    virtual std::vector<Rect> monitors() { return {}; }
    // Shows a window of ours on every virtual desktop; `mapped` as for setSkipTaskbar.
    virtual bool setOnAllDesktops(uint64_t w, bool mapped) {
        (void)w;
        (void)mapped;
        return false;
    }

    // Within a batch (one tick of the program) answers may come from one read of the news.
    virtual void beginBatch() {}
    virtual void endBatch() {}
};

}  // namespace tk
