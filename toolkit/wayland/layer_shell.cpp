/*
 * Shows the mascot in a layer-shell surface over a Wayland connection of its own. Registry events
 * bind the globals and outputs into one shared connection state, which the event listeners and the
 * windows both work on. A window's setters only record what is wanted; commit() picks the output,
 * makes or remakes the surface, and apply() sends the differences from what the compositor was
 * last told. A new surface waits for its first configure before it gets a picture, so that answer
 * has to be read and dispatched after commit(). Pointer presses queue on the window under the
 * pointer until the caller takes them.
 */
#include "toolkit/wayland/layer_shell.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "toolkit/wayland/shm_frames.h"
// The layer shell's request names an argument "namespace", a word of C++.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#ifdef __clang__
#pragma clang diagnostic pop
#endif
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tk::wayland {

// The two faces of layer_shell.h on libwayland-client.
class WlLayerShell final : public LayerShell {
  public:
    static std::unique_ptr<LayerShell> open(const char* display, int timeoutMs, std::string* error);
    ~WlLayerShell() override;
    WlLayerShell(const WlLayerShell&) = delete;
    WlLayerShell& operator=(const WlLayerShell&) = delete;

    [[nodiscard]] bool offersLayerShell() const override;
    [[nodiscard]] bool hasPointer() const override;
    [[nodiscard]] std::vector<OutputBox> outputs() const override;
    [[nodiscard]] int fd() const override;
    void readEvents() override;
    bool dispatchAndFlush() override;
    [[nodiscard]] bool broken() const override;
    [[nodiscard]] std::string error() const override;
    std::unique_ptr<LayerWindow> makeWindow(const std::string& nameSpace) override;

    // Public because the listener tables at namespace scope get it as their void* data and cast it
    // back to reach the connection's state.
    struct Impl;

  private:
    WlLayerShell();
    std::unique_ptr<Impl> impl_;
};

// Holds wishes until commit(): place, outline, visibility and frame can be set in whatever order,
// with or without a surface, and they outlive a surface that is closed or remade.
class WlLayerWindow final : public LayerWindow {
  public:
    ~WlLayerWindow() override;
    WlLayerWindow(const WlLayerWindow&) = delete;
    WlLayerWindow& operator=(const WlLayerWindow&) = delete;

    void setPlace(Rect place) override;
    [[nodiscard]] Rect place() const override;
    void setOutline(const std::vector<Rect>* outline) override;
    void setVisible(bool visible) override;
    [[nodiscard]] bool visible() const override;
    void showFrame(uint64_t key, int32_t width, int32_t height,
                   const std::function<void(uint32_t* pixels)>& draw) override;
    void dropFrames() override;
    void commit() override;
    [[nodiscard]] bool wantsCommit() const override;
    [[nodiscard]] bool mapped() const override;
    std::vector<Press> takePresses() override;
    [[nodiscard]] uint64_t buffersMade() const override;

    struct Impl;

  private:
    // makeWindow() needs the private constructor; a window made elsewhere would be missing from
    // the connection's list and get no presses.
    friend class WlLayerShell;
    explicit WlLayerWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

namespace {
// Distinct frames kept as buffers: the pictures of a set seldom number more, and each costs
// its width x height x 4 bytes.
constexpr size_t kFramesKept = 8;

// One wl_output global, with its place and size from up to two sources. Its address is the data of
// its listeners, so it must stay put while they live; that is why the list holds it by unique_ptr
// and not by value.
struct Output {
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    // wl_output's own words, for a compositor without xdg-output.
    OutputBox core;
    // xdg-output's logical place and size, which is what a layer surface's margins count in.
    std::optional<OutputBox> logical;
    // The logical box wins as soon as xdg-output has said anything. On a scaled output the two
    // differ: a 3840x2160 mode at scale 2 has a logical size of 1920x1080.
    [[nodiscard]] OutputBox box() const { return logical.value_or(core); }
};
}  // namespace

// State of one connection, shared by the listeners and the windows. Pointers to globals stay null
// when the compositor does not list them, so users check them or rely on offersLayerShell().
struct WlLayerShell::Impl {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    uint32_t seatVersion = 0;
    wl_pointer* pointer = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    // Not owned: makeWindow() adds the pointer and the window's destructor takes it out. The enter
    // event and outputGone() walk this list.
    std::vector<WlLayerWindow::Impl*> windows;
    // The pointer: the window it is over and where, the serial its cursor is set with.
    WlLayerWindow::Impl* pointerOver = nullptr;
    // Last position within the surface, in wl_fixed_t units of 1/256 pixel. Kept because a button
    // event carries no position of its own.
    wl_fixed_t pointerX = 0;
    wl_fixed_t pointerY = 0;
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    std::string failure;

    ~Impl();
    void watchOutput(Output& o);
    void seatChanged(uint32_t caps);
    void setCursor(uint32_t serial);
    void outputGone(Output* o);
    bool roundtrip(int timeoutMs);
};

struct WlLayerWindow::Impl {
    // The connection must outlive the window, whose requests and whose destructor go through this
    // reference.
    WlLayerShell::Impl& shell;
    std::string nameSpace;
    ShmFrames frames;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    Output* on = nullptr;
    // Set by the first configure of the present surface, cleared when it goes. The protocol
    // forbids attaching a buffer before that, so apply() does nothing until it is set.
    bool configured = false;
    bool lost = false;  // the surface went while the window was shown
    bool visible = false;
    Rect want;
    std::optional<std::vector<Rect>> outline;
    // The state the compositor was last told, to send only what changed.
    std::optional<std::pair<int32_t, int32_t>> sentSize;
    std::optional<LayerMargins> sentMargins;
    // The input region has still to be sent: after a change of outline, and for a new surface,
    // which starts out taking input everywhere.
    bool inputOwed = true;
    ShmFrames::Frame frame;  // the frame to show
    // The buffer last attached to the present surface, compared by address so that an unchanged
    // frame is not attached again; null means the surface has no picture yet.
    wl_buffer* sentBuffer = nullptr;
    bool hasFrame = false;
    std::vector<Press> presses;

    Impl(WlLayerShell::Impl& s, std::string ns)
        : shell(s), nameSpace(std::move(ns)), frames(s.shm, kFramesKept) {}
    ~Impl() { unmake(); }
    void make(Output* out);
    void unmake();
    void apply();
};

// ---- The connection ------------------------------------------------------------------------

namespace {
// Fills the output's core box. Outputs are bound at version 3 at most, so name and description,
// which came with version 4, do not arrive; the empty entries matter for events that do, since
// libwayland aborts on a null handler.
const wl_output_listener kOutputListener = {
    .geometry =
        [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
           const char*, int32_t) {
            static_cast<Output*>(data)->core.x = x;
            static_cast<Output*>(data)->core.y = y;
        },
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            // An output may list several modes; only the current one gives its size.
            if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
            static_cast<Output*>(data)->core.width = width;
            static_cast<Output*>(data)->core.height = height;
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// Position and size come as separate events, and each starts from what is known so far. With a
// core box of 3840x2160 at 0,0, a logical position of 1920,0 first gives 3840x2160 at 1920,0; a
// logical size of 1920x1080 then completes it.
const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            auto* o = static_cast<Output*>(data);
            OutputBox b = o->logical.value_or(o->core);
            b.x = x;
            b.y = y;
            o->logical = b;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            auto* o = static_cast<Output*>(data);
            OutputBox b = o->logical.value_or(o->core);
            b.width = width;
            b.height = height;
            o->logical = b;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

// Turns a kernel button code into a window button. For other codes, such as a side button, `known`
// is false and the returned Left is a mere filler that the caller must not use.
LayerWindow::Button buttonOf(uint32_t code, bool& known) {
    known = true;
    switch (code) {
        case BTN_LEFT:
            return LayerWindow::Button::Left;
        case BTN_RIGHT:
            return LayerWindow::Button::Right;
        case BTN_MIDDLE:
            return LayerWindow::Button::Middle;
        default:
            known = false;
            return LayerWindow::Button::Left;
    }
}

// Drops the fraction, toward zero: a raw 3264 is 3264 / 256 = 12.75 and gives 12, the pixel the
// pointer is in.
int32_t whole(wl_fixed_t v) {
    return static_cast<int32_t>(wl_fixed_to_double(v));
}

const wl_pointer_listener kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
            auto* s = static_cast<WlLayerShell::Impl*>(data);
            s->pointerOver = nullptr;
            for (WlLayerWindow::Impl* w : s->windows) {
                // The null check matters: libwayland hands over a null surface when the client has
                // already destroyed it, and that would match a window that has no surface.
                if (w->surface != nullptr && w->surface == surface) s->pointerOver = w;
            }
            s->pointerX = x;
            s->pointerY = y;
            s->setCursor(serial);
        },
    .leave = [](void* data, wl_pointer*, uint32_t,
                wl_surface*) { static_cast<WlLayerShell::Impl*>(data)->pointerOver = nullptr; },
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            auto* s = static_cast<WlLayerShell::Impl*>(data);
            s->pointerX = x;
            s->pointerY = y;
        },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
            auto* s = static_cast<WlLayerShell::Impl*>(data);
            WlLayerWindow::Impl* w = s->pointerOver;
            // A click counts on the press; releases and presses over no window of ours are
            // dropped.
            if (w == nullptr || state != WL_POINTER_BUTTON_STATE_PRESSED) return;
            bool known = false;
            const LayerWindow::Button b = buttonOf(code, known);
            if (!known) return;
            const int32_t x = whole(s->pointerX);
            const int32_t y = whole(s->pointerY);
            w->presses.push_back({b, x, y});
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

// Capabilities can change during the session, as when a mouse is plugged in, so the pointer is
// made and given up here rather than once at the start.
const wl_seat_listener kSeatListener = {
    .capabilities =
        [](void* data, wl_seat*, uint32_t caps) {
            static_cast<WlLayerShell::Impl*>(data)->seatChanged(caps);
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// Binds what the program uses, in whatever order the compositor lists it. The first of each kind
// is kept, except outputs, which are all kept.
void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    auto* s = static_cast<WlLayerShell::Impl*>(data);
    const std::string_view what(interface);
    auto bind = [&](const wl_interface* i, uint32_t most) {
        // Binding above the advertised version is a protocol error, and above `most` events could
        // come that the listeners do not cover. A compositor at version 6 with a `most` of 4 is
        // bound at 4, one at version 3 stays at 3.
        return wl_registry_bind(registry, name, i, std::min(version, most));
    };
    if (what == wl_compositor_interface.name && s->compositor == nullptr) {
        s->compositorVersion = std::min(version, 4u);
        s->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (what == wl_shm_interface.name && s->shm == nullptr) {
        s->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (what == wl_seat_interface.name && s->seat == nullptr) {
        s->seatVersion = std::min(version, 5u);
        s->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(s->seat, &kSeatListener, s);
    } else if (what == zwlr_layer_shell_v1_interface.name && s->layerShell == nullptr) {
        s->layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (what == zxdg_output_manager_v1_interface.name && s->xdgOutputs == nullptr) {
        s->xdgOutputs =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        // Outputs listed before the manager get their xdg object now; those listed later get it in
        // the output branch below. watchOutput() leaves alone those that have one.
        for (auto& o : s->outputs) s->watchOutput(*o);
    } else if (what == wl_output_interface.name) {
        auto o = std::make_unique<Output>();
        o->name = name;
        o->output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        s->watchOutput(*o);
        s->outputs.push_back(std::move(o));
    }
}

// Only outputs are followed. The name is the registry's number for the global, so a removal of
// something else matches no output and changes nothing.
void globalRemoved(void* data, wl_registry*, uint32_t name) {
    auto* s = static_cast<WlLayerShell::Impl*>(data);
    for (auto it = s->outputs.begin(); it != s->outputs.end(); ++it) {
        if ((*it)->name != name) continue;
        // Before the erase, since windows still point at this Output through `on` and its proxies
        // still have it as listener data.
        s->outputGone(it->get());
        s->outputs.erase(it);
        return;
    }
}

const wl_registry_listener kRegistryListener = {.global = globalAdded,
                                                .global_remove = globalRemoved};
}  // namespace

void WlLayerShell::Impl::watchOutput(Output& o) {
    if (xdgOutputs == nullptr || o.xdg != nullptr) return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, o.output);
    zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
}

// Takes the windows off the output, then gives up its proxies. A window that was shown is marked
// lost, and the commit() this asks for puts it on a remaining output.
void WlLayerShell::Impl::outputGone(Output* o) {
    for (WlLayerWindow::Impl* w : windows) {
        if (w->on != o) continue;
        w->unmake();
        w->lost = w->visible;
    }
    if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
    if (o->output != nullptr) {
        // The release request exists from version 3 on; for an older output only the local proxy
        // can be freed.
        if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(o->output);
        } else {
            wl_output_destroy(o->output);
        }
    }
    o->xdg = nullptr;
    o->output = nullptr;
}

void WlLayerShell::Impl::seatChanged(uint32_t caps) {
    const bool has = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (has && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &kPointerListener, this);
    } else if (!has && pointer != nullptr) {
        if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(pointer);
        } else {
            wl_pointer_destroy(pointer);
        }
        pointer = nullptr;
        // No leave event can come through a pointer that is gone, so the window under it is
        // forgotten here.
        pointerOver = nullptr;
    }
}

// The arrow of the user's cursor theme over the mascot: without one the compositor would
// keep whatever the pointer showed before.
void WlLayerShell::Impl::setCursor(uint32_t serial) {
    if (pointer == nullptr || shm == nullptr || compositor == nullptr) return;
    if (cursorTheme == nullptr) {
        const char* size = std::getenv("XCURSOR_SIZE");
        // An unset, unreadable or non-positive size falls back to 24: "48" gives 48, "big" reads
        // as 0 and gives 24.
        const int px = size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : 24;
        // A null theme name loads the default theme. The loaded theme is kept for later enters; a
        // failed load is tried again at the next one.
        cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), px, shm);
        if (cursorTheme == nullptr) return;
    }
    wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme, "left_ptr");
    if (cursor == nullptr) cursor = wl_cursor_theme_get_cursor(cursorTheme, "default");
    if (cursor == nullptr || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the cursor theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr) return;
    if (cursorSurface == nullptr) cursorSurface = wl_compositor_create_surface(compositor);
    // The serial must be that of the enter event, or the compositor ignores the request. This also
    // gives the surface its cursor role; the hotspot is the pixel of the picture that points.
    wl_pointer_set_cursor(pointer, serial, cursorSurface, static_cast<int32_t>(image->hotspot_x),
                          static_cast<int32_t>(image->hotspot_y));
    wl_surface_attach(cursorSurface, buffer, 0, 0);
    wl_surface_damage(cursorSurface, 0, 0, static_cast<int32_t>(image->width),
                      static_cast<int32_t>(image->height));
    wl_surface_commit(cursorSurface);
}

// A round trip that gives up after `timeoutMs`: a compositor that does not answer must not
// hold the program's start.
bool WlLayerShell::Impl::roundtrip(int timeoutMs) {
    bool done = false;
    wl_callback* cb = wl_display_sync(display);
    static const wl_callback_listener listener = {
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(cb, &listener, &done);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done) {
        // A read cannot be prepared while events wait in the queue, so these are dispatched first.
        // The awaited callback may be among them, hence the second look at `done` before going to
        // sleep.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) break;
        }
        if (done) {
            // A prepared read must end in a read or a cancel; left open, it would hold up other
            // readers of the display.
            wl_display_cancel_read(display);
            break;
        }
        // Requests must be out before the wait, or the compositor has nothing to answer. EAGAIN
        // only means that the socket is full for now.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            break;
        }
        // The time left is worked out anew each turn, so unrelated events do not stretch the
        // limit: of 500 ms, a wake-up after 120 leaves 380 for the next poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0) break;
        if (wl_display_dispatch_pending(display) < 0) break;
    }
    // The callback holds the address of the local `done`. Destroying it on this path too keeps a
    // late answer from writing to a variable that no longer exists.
    if (!done) {
        wl_callback_destroy(cb);
        return false;
    }
    wl_callback_destroy(cb);
    return true;
}

// Without a display nothing was made, as after a failed connect. Otherwise the proxies go before
// the connection they belong to, and the cursor surface before the theme that owns its buffer. The
// flush sends the destroy requests while there is still a socket.
WlLayerShell::Impl::~Impl() {
    if (display == nullptr) return;
    for (auto& o : outputs) outputGone(o.get());
    outputs.clear();
    if (cursorSurface != nullptr) wl_surface_destroy(cursorSurface);
    if (cursorTheme != nullptr) wl_cursor_theme_destroy(cursorTheme);
    if (pointer != nullptr) wl_pointer_destroy(pointer);
    if (seat != nullptr) wl_seat_destroy(seat);
    if (layerShell != nullptr) zwlr_layer_shell_v1_destroy(layerShell);
    if (xdgOutputs != nullptr) zxdg_output_manager_v1_destroy(xdgOutputs);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (compositor != nullptr) wl_compositor_destroy(compositor);
    if (registry != nullptr) wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_display_disconnect(display);
}

WlLayerShell::WlLayerShell() : impl_(std::make_unique<Impl>()) {}
WlLayerShell::~WlLayerShell() = default;

std::unique_ptr<LayerShell> WlLayerShell::open(const char* display, int timeoutMs,
                                               std::string* error) {
    std::unique_ptr<WlLayerShell> shell(new WlLayerShell());
    Impl& s = *shell->impl_;
    // A null `display` makes libwayland take the name from WAYLAND_DISPLAY.
    s.display = wl_display_connect(display);
    if (s.display == nullptr) {
        if (error != nullptr) *error = "no Wayland compositor answers";
        return nullptr;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistryListener, &s);
    // The globals, then what the outputs and the seat say of themselves.
    if (!s.roundtrip(timeoutMs) || !s.roundtrip(timeoutMs)) {
        if (error != nullptr) *error = "the Wayland compositor did not answer in time";
        return nullptr;
    }
    return shell;
}

// All three are needed for a window: the compositor makes the surface, the layer shell gives it
// its role, and shm holds its pixels.
bool WlLayerShell::offersLayerShell() const {
    return impl_->layerShell != nullptr && impl_->compositor != nullptr && impl_->shm != nullptr;
}

bool WlLayerShell::hasPointer() const {
    return impl_->pointer != nullptr;
}

std::vector<OutputBox> WlLayerShell::outputs() const {
    std::vector<OutputBox> out;
    for (const auto& o : impl_->outputs) out.push_back(o->box());
    return out;
}

int WlLayerShell::fd() const {
    return wl_display_get_fd(impl_->display);
}

// For use once poll reports fd() readable. Events already queued are dispatched first, because a
// read cannot be prepared over them. Errors are not reported from here; broken() tells of them.
void WlLayerShell::readEvents() {
    wl_display* d = impl_->display;
    while (wl_display_prepare_read(d) != 0) {
        if (wl_display_dispatch_pending(d) < 0) return;
    }
    // The socket said it is readable: this read does not wait.
    if (wl_display_read_events(d) < 0) return;
    (void)wl_display_dispatch_pending(d);
}

// False means just one thing: the socket is full and requests are still unsent, so the caller
// should call again once it is writable. A lost or failed connection returns true, as waiting to
// write would not help; broken() shows it.
bool WlLayerShell::dispatchAndFlush() {
    wl_display* d = impl_->display;
    if (wl_display_dispatch_pending(d) < 0) return true;
    if (wl_display_flush(d) < 0) return errno != EAGAIN;
    return true;
}

// A display error is final: libwayland keeps it and the connection cannot be used again.
bool WlLayerShell::broken() const {
    return wl_display_get_error(impl_->display) != 0;
}

std::string WlLayerShell::error() const {
    const int e = wl_display_get_error(impl_->display);
    if (e == 0) return {};
    // EPROTO means the compositor rejected a request; the code only has meaning together with the
    // interface it is reported on, so both are named. Other values are plain errno codes.
    if (e == EPROTO) {
        const wl_interface* i = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(impl_->display, &i, &id);
        return std::string("protocol error ") + std::to_string(code) + " on " +
               (i != nullptr ? i->name : "?");
    }
    return std::strerror(e);
}

// Null when the compositor lacks what a window needs. No surface is made yet; that waits for the
// first commit() of a visible window.
std::unique_ptr<LayerWindow> WlLayerShell::makeWindow(const std::string& nameSpace) {
    if (!offersLayerShell()) return nullptr;
    auto impl = std::make_unique<WlLayerWindow::Impl>(*impl_, nameSpace);
    impl_->windows.push_back(impl.get());
    return std::unique_ptr<LayerWindow>(new WlLayerWindow(std::move(impl)));
}

// ---- The window ----------------------------------------------------------------------------

namespace {
const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
            auto* w = static_cast<WlLayerWindow::Impl*>(data);
            // Anchored to a corner with a size of its own, the surface keeps that size
            // whatever the compositor suggests.
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            // The first configure lets apply() send what commit() had to hold back: the input
            // region and, if one was chosen, the frame. Later ones are only acknowledged.
            if (!w->configured) {
                w->configured = true;
                w->apply();
            }
        },
    .closed =
        [](void* data, zwlr_layer_surface_v1*) {
            auto* w = static_cast<WlLayerWindow::Impl*>(data);
            // A closed layer surface is of no more use and has to be destroyed. If the window was
            // meant to be seen, `lost` makes wantsCommit() ask for a new one.
            w->unmake();
            w->lost = w->visible;
        },
};

// At least 1, because a layer surface reads a size of 0 as "the compositor chooses", which is an
// error unless both opposite edges are anchored. A place with left and right both 40 gives 1.
int32_t widthOf(Rect r) {
    return std::max(1, r.right - r.left);
}
int32_t heightOf(Rect r) {
    return std::max(1, r.bottom - r.top);
}
}  // namespace

// Makes the surface and its layer role and sends its starting state without a picture. A null
// `out` leaves the choice of output to the compositor. Expects no surface to be present, since the
// old pointers are overwritten.
void WlLayerWindow::Impl::make(Output* out) {
    on = out;
    surface = wl_compositor_create_surface(shell.compositor);
    layer = zwlr_layer_shell_v1_get_layer_surface(
        shell.layerShell, surface, out != nullptr ? out->output : nullptr,
        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, nameSpace.c_str());
    zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, this);
    // Margins count only from anchored edges, so top and left suffice to place the surface and the
    // other two are sent as 0.
    zwlr_layer_surface_v1_set_anchor(
        layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // -1: placed from the output's own corner, not pushed aside by panels' zones.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    // The mascot takes clicks but no keys, so the focus stays with the window the user works in.
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    const int32_t w = widthOf(want);
    const int32_t h = heightOf(want);
    zwlr_layer_surface_v1_set_size(layer, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    const LayerMargins m = MarginsFor(want, out != nullptr ? out->box() : OutputBox{});
    zwlr_layer_surface_v1_set_margin(layer, m.top, 0, 0, m.left);
    // Recorded as sent, so that the first apply() does not repeat them. The input region and the
    // buffer are still to come.
    sentSize = std::make_pair(w, h);
    sentMargins = m;
    inputOwed = true;
    sentBuffer = nullptr;
    configured = false;
    lost = false;
    // The first commit carries no buffer; the compositor answers with a configure.
    wl_surface_commit(surface);
}

// Drops the surface but keeps the wishes: place, outline, frame and visibility stay for the next
// make(). Harmless when there is no surface, which lets both destructors call it.
void WlLayerWindow::Impl::unmake() {
    if (shell.pointerOver == this) shell.pointerOver = nullptr;
    // The role object goes before the surface it was given to, the order the protocol asks for.
    if (layer != nullptr) zwlr_layer_surface_v1_destroy(layer);
    if (surface != nullptr) wl_surface_destroy(surface);
    layer = nullptr;
    surface = nullptr;
    on = nullptr;
    configured = false;
    sentBuffer = nullptr;
    frames.detached();
    sentSize.reset();
    sentMargins.reset();
}

// Sends the differences between the wishes and the last sent state. Size, margins, input region
// and buffer are all pending until the commit at the end, so they show together and no half-moved
// mascot appears.
void WlLayerWindow::Impl::apply() {
    if (layer == nullptr || !configured) return;
    bool changed = false;
    const int32_t w = widthOf(want);
    const int32_t h = heightOf(want);
    if (!sentSize || *sentSize != std::make_pair(w, h)) {
        zwlr_layer_surface_v1_set_size(layer, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        sentSize = std::make_pair(w, h);
        changed = true;
    }
    const LayerMargins m = MarginsFor(want, on != nullptr ? on->box() : OutputBox{});
    if (!sentMargins || *sentMargins != m) {
        zwlr_layer_surface_v1_set_margin(layer, m.top, 0, 0, m.left);
        sentMargins = m;
        changed = true;
    }
    if (inputOwed) {
        wl_region* region = wl_compositor_create_region(shell.compositor);
        // The region is copied by set_input_region, so it can be destroyed right after. No
        // rectangles at all give an empty region, and every click passes through.
        for (const Rect& r : InputRects(outline ? &*outline : nullptr, w, h))
            wl_region_add(region, r.left, r.top, r.right - r.left, r.bottom - r.top);
        wl_surface_set_input_region(surface, region);
        wl_region_destroy(region);
        inputOwed = false;
        changed = true;
    }
    if (hasFrame && frame.buffer != nullptr && frame.buffer != sentBuffer) {
        wl_surface_attach(surface, frame.buffer, 0, 0);
        // damage_buffer counts in buffer pixels and exists from version 4; the older request
        // counts in surface pixels. No buffer scale is set here, so the same numbers serve both.
        if (shell.compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
            wl_surface_damage_buffer(surface, 0, 0, frame.width, frame.height);
        } else {
            wl_surface_damage(surface, 0, 0, frame.width, frame.height);
        }
        frames.attached(frame.buffer);
        sentBuffer = frame.buffer;
        changed = true;
    }
    // With nothing changed no commit is sent, so calling commit() often costs the compositor
    // nothing.
    if (changed) wl_surface_commit(surface);
}

WlLayerWindow::WlLayerWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WlLayerWindow::~WlLayerWindow() {
    // Off the list first, so that the connection's listeners can no longer find a window that is
    // going away.
    std::erase(impl_->shell.windows, impl_.get());
    impl_->unmake();
    impl_.reset();
}

void WlLayerWindow::setPlace(Rect place) {
    impl_->want = place;
}

Rect WlLayerWindow::place() const {
    return impl_->want;
}

void WlLayerWindow::setOutline(const std::vector<Rect>* outline) {
    Impl& w = *impl_;
    // An equal outline is left alone, so callers may set it for each frame without a new region
    // being sent each time.
    if (outline == nullptr ? !w.outline : (w.outline && *w.outline == *outline)) return;
    if (outline == nullptr) {
        w.outline.reset();
    } else {
        w.outline = *outline;
    }
    w.inputOwed = true;
}

void WlLayerWindow::setVisible(bool visible) {
    impl_->visible = visible;
    // A hidden window needs no replacement for a surface that went.
    if (!visible) impl_->lost = false;
}

bool WlLayerWindow::visible() const {
    return impl_->visible;
}

// Looks the picture up by `key` and size; `draw` runs only when the buffer is fresh, so a key must
// stand for the same pixels each time. When no buffer can be had the earlier frame stays chosen.
// The picture reaches the screen with the next commit().
void WlLayerWindow::showFrame(uint64_t key, int32_t width, int32_t height,
                              const std::function<void(uint32_t* pixels)>& draw) {
    Impl& w = *impl_;
    ShmFrames::Frame f = w.frames.take(key, width, height);
    if (f.buffer == nullptr) return;
    if (f.fresh) draw(f.pixels);
    w.frame = f;
    w.hasFrame = true;
}

// For when the pictures behind the keys change. The chosen frame is forgotten along with the
// buffers, so apply() has none to attach until showFrame() is called again.
void WlLayerWindow::dropFrames() {
    impl_->frames.clear();
    impl_->frame = {};
    impl_->hasFrame = false;
}

void WlLayerWindow::commit() {
    Impl& w = *impl_;
    if (!w.visible) {
        // Hiding destroys the surface; showing again goes through make() and a new configure.
        if (w.layer != nullptr) w.unmake();
        return;
    }
    const std::vector<OutputBox> boxes = [&] {
        std::vector<OutputBox> b;
        for (const auto& o : w.shell.outputs) b.push_back(o->box());
        return b;
    }();
    const std::optional<size_t> pick = PickOutput(boxes, w.want);
    // The boxes were gathered in the order of the outputs, so the index fits both lists.
    Output* out = pick ? w.shell.outputs[*pick].get() : nullptr;
    if (w.layer != nullptr && out != w.on) w.unmake();
    // sway 1.7 repaints the place a layer surface leaves in layout coordinates where it
    // keeps output coordinates: on an output whose corner is not the layout's, what the
    // mascot moved or shrank away from would stay on the screen. A surface that goes away is
    // repainted right, so there the moved mascot is a new surface.
    if (w.layer != nullptr && out != nullptr && (out->box().x != 0 || out->box().y != 0) &&
        w.sentMargins && w.sentSize &&
        (*w.sentMargins != MarginsFor(w.want, out->box()) ||
         *w.sentSize != std::make_pair(widthOf(w.want), heightOf(w.want)))) {
        w.unmake();
    }
    if (w.layer == nullptr) {
        w.make(out);
        return;  // the rest goes with the answer to the first commit
    }
    w.apply();
}

// True from the loss of a shown surface until commit() makes a new one or the window is hidden.
// The listeners do not remake it themselves; the caller has to ask and commit.
bool WlLayerWindow::wantsCommit() const {
    return impl_->lost;
}

// Needs all three: a surface exists, the compositor has configured it, and a picture has been
// attached. Between make() and the first frame this is false though the window counts as visible.
bool WlLayerWindow::mapped() const {
    return impl_->layer != nullptr && impl_->configured && impl_->sentBuffer != nullptr;
}

// Hands over the presses in the order they came and leaves the queue empty, so each is seen once.
std::vector<LayerWindow::Press> WlLayerWindow::takePresses() {
    std::vector<Press> out;
    out.swap(impl_->presses);
    return out;
}

uint64_t WlLayerWindow::buffersMade() const {
    return impl_->frames.made();
}

}  // namespace tk::wayland

// The module's one entry point (layer_module.cpp loads it by this name).
extern "C" tk::wayland::LayerShell* pakilo_layer_shell_open(const char* display, int timeoutMs,
                                                            std::string* error) {
    // Ownership leaves as a raw pointer, as a unique_ptr does not fit a C entry point;
    // LayerShell::open() in the executable wraps it again at once. Null on failure, with the
    // reason in `error`.
    return tk::wayland::WlLayerShell::open(display, timeoutMs, error).release();
}
