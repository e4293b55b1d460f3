// What the links of compositors that tell about other windows (sway, KWin) share: each answers
// what its compositor knows (the focused window, its title and rectangle, the work area,
// handing the foreground on) and hands everything else to the X11 link of the program's
// Xwayland connection: keys, the task bar hint, stacking the mascot, exposures, monitors, the
// X connection's events. That link also answers in their place once the compositor is gone.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "toolkit/desktop_link.h"

namespace tk::wayland {

class CompositorLink : public DesktopLink {
  public:
    // The link that takes what the compositor does not tell.
    void setFallback(std::unique_ptr<DesktopLink> x11) { x11_ = std::move(x11); }

    // The X side's offers, with the foreground window and the work area from the compositor.
    [[nodiscard]] Offers offers() const override {
        Offers o = x11_ ? x11_->offers() : Offers{};
        o.foregroundWindow = true;
        o.workArea = true;
        return o;
    }
    bool sendKey(uint8_t vk, bool up) override { return x11_ && x11_->sendKey(vk, up); }
    bool setSkipTaskbar(uint64_t w, bool mapped) override {
        return x11_ && x11_->setSkipTaskbar(w, mapped);
    }
    void keepAbove(uint64_t w) override {
        if (x11_) x11_->keepAbove(w);
    }
    [[nodiscard]] bool keepsAbove() const override { return x11_ && x11_->keepsAbove(); }
    bool takeUncovered() override { return x11_ && x11_->takeUncovered(); }
    [[nodiscard]] int eventSocket() const override { return x11_ ? x11_->eventSocket() : -1; }
    void pumpEvents() override {
        if (x11_) x11_->pumpEvents();
    }
    std::vector<Rect> monitors() override { return x11_ ? x11_->monitors() : std::vector<Rect>{}; }
    bool setOnAllDesktops(uint64_t w, bool mapped) override {
        return x11_ && x11_->setOnAllDesktops(w, mapped);
    }
    // A batch (a tick) reads what the compositor sent once, at its first query.
    void beginBatch() override {
        ++batchDepth_;
        readInBatch_ = false;
        if (x11_) x11_->beginBatch();
    }
    void endBatch() override {
        if (batchDepth_ > 0) --batchDepth_;
        if (x11_) x11_->endBatch();
    }

  protected:
    std::unique_ptr<DesktopLink> x11_;
    int batchDepth_ = 0;
    bool readInBatch_ = false;
};

}  // namespace tk::wayland
