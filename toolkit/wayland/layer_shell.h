// The mascot as a native Wayland surface where the compositor offers the layer shell
// (zwlr_layer_shell_v1, wlroots compositors such as sway): an overlay surface of its own
// connection, above every window and on every workspace, placed by its margins, drawn with
// alpha from shared-memory buffers, taking pointer input only inside its outline and never
// the keyboard. Through Xwayland the compositor gets no input region for an X window, so
// there a click on a transparent pixel would never reach the window below.
//
// Plain libwayland-client, in a module of its own (pakilo-wayland.so beside the executable,
// toolkit/wayland/layer_module.cpp loads it): a program on X never maps libwayland-client,
// libwayland-cursor and libffi, which only a mascot on its own Wayland connection needs.
// These classes are therefore interfaces; open() loads the module on its first call.
//
// The connection does not run a loop of its own: the owner watches
// fd() and calls readEvents() when it is readable and dispatchAndFlush() before it waits
// again (see toolkit/qt/qt_layer.cpp); nothing here blocks except open().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/types.h"
#include "toolkit/wayland/layer_geometry.h"

namespace tk::wayland {

class LayerWindow;

class LayerShell {
  public:
    // Connects to the compositor `display` names (nullptr: WAYLAND_DISPLAY) and reads its
    // globals and outputs, waiting up to `timeoutMs` for each answer; nullptr with a reason
    // in `error` when there is none (the module cannot be loaded, too).
    static std::unique_ptr<LayerShell> open(const char* display, int timeoutMs, std::string* error);
    virtual ~LayerShell() = default;
    LayerShell(const LayerShell&) = delete;
    LayerShell& operator=(const LayerShell&) = delete;

    // The registry lists the layer shell, a compositor and shared memory.
    [[nodiscard]] virtual bool offersLayerShell() const = 0;
    [[nodiscard]] virtual bool hasPointer() const = 0;
    [[nodiscard]] virtual std::vector<OutputBox> outputs() const = 0;

    [[nodiscard]] virtual int fd() const = 0;
    // The socket is readable: reads what came and runs its handlers.
    virtual void readEvents() = 0;
    // Runs the handlers of what was read already and sends the requests made since; false
    // while the socket is full, when the owner waits for it to be writable and calls again.
    virtual bool dispatchAndFlush() = 0;
    // The compositor closed the connection or refused a request.
    [[nodiscard]] virtual bool broken() const = 0;
    [[nodiscard]] virtual std::string error() const = 0;

    // A mascot window on this connection; `nameSpace` is the layer surface's namespace.
    virtual std::unique_ptr<LayerWindow> makeWindow(const std::string& nameSpace) = 0;

  protected:
    LayerShell() = default;
};

class LayerWindow {
  public:
    virtual ~LayerWindow() = default;
    LayerWindow(const LayerWindow&) = delete;
    LayerWindow& operator=(const LayerWindow&) = delete;

    // Where the window is wanted, in layout pixels (outer = inner: it has no frame).
    virtual void setPlace(Rect place) = 0;
    [[nodiscard]] virtual Rect place() const = 0;
    // The outline (surface pixels, banded) that takes the pointer; nullptr: the whole window.
    virtual void setOutline(const std::vector<Rect>* outline) = 0;
    // Shown or not. A hidden window has no surface at all; shown again it is made anew.
    virtual void setVisible(bool visible) = 0;
    [[nodiscard]] virtual bool visible() const = 0;

    // The frame `key` of the window's size: `draw` fills its pixels (premultiplied ARGB,
    // rows of `width` words) unless the buffer kept for that key already holds them.
    virtual void showFrame(uint64_t key, int32_t width, int32_t height,
                           const std::function<void(uint32_t* pixels)>& draw) = 0;
    // Forgets the frames kept (a new picture set makes other frames).
    virtual void dropFrames() = 0;
    // Sends what changed since the last commit (size, margins, input region, frame) as one
    // commit, making the surface first where it has none (shown, or after its output went).
    virtual void commit() = 0;
    // The surface was lost (its output went, the compositor closed it) while shown: commit()
    // makes a new one.
    [[nodiscard]] virtual bool wantsCommit() const = 0;
    // The surface is on the screen (configured and given a frame).
    [[nodiscard]] virtual bool mapped() const = 0;

    // A button pressed over the window, where (surface pixels).
    enum class Button : uint8_t { Left, Right, Middle };
    struct Press {
        Button button = Button::Left;
        int32_t x = 0;
        int32_t y = 0;
    };
    // The presses since the last call, oldest first. They are taken after the handlers have
    // run, so that what a press starts (a menu's own loop) never runs inside one.
    virtual std::vector<Press> takePresses() = 0;
    // Buffers allocated so far (a still or repeating animation allocates no more).
    [[nodiscard]] virtual uint64_t buffersMade() const = 0;

  protected:
    LayerWindow() = default;
};

}  // namespace tk::wayland
