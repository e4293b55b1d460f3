// What the mascot's layer-shell window works out before it speaks to the compositor: which
// output holds it, the margins that put it there, the input region its outline makes, and
// whether that window is used at all. No Wayland types: testable on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/types.h"

namespace tk::wayland {

// An output's place and size in the compositor's layout (the coordinates Xwayland's root and
// sway's IPC use), in pixels.
struct OutputBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const OutputBox&, const OutputBox&) = default;
};

// The output a window at `place` (layout pixels) goes on: the one holding its top-left
// corner, else the one it overlaps most, else the nearest to that corner. nullopt without
// outputs. A layer surface belongs to one output and cannot leave it, so the window is made
// anew on another output when this changes.
std::optional<size_t> PickOutput(const std::vector<OutputBox>& outputs, Rect place);

// A surface anchored to its output's top and left edges stands `left` pixels right of the
// output's left edge and `top` below its top (negative: partly beyond the edge), with an
// exclusive zone of -1 so that panels do not push it.
struct LayerMargins {
    int32_t top = 0;
    int32_t left = 0;
    friend bool operator==(const LayerMargins&, const LayerMargins&) = default;
};
LayerMargins MarginsFor(Rect place, const OutputBox& output);

// The input region of a surface of `width` x `height` whose picture is cut to `outline`
// (surface pixels, banded): the outline's rectangles within the surface, empty ones dropped.
// Without an outline the whole surface takes input. Clicks outside the region go to what is
// below, as they do outside a SHAPE on X.
std::vector<Rect> InputRects(const std::vector<Rect>* outline, int32_t width, int32_t height);

// Which window shows the mascot on a Wayland session.
enum class MascotWindowKind : uint8_t {
    X11,           // an override-redirect window through Xwayland
    LayerSurface,  // a layer-shell overlay surface of our own Wayland connection
};

// The user's word in PAKILO_MASCOT_WINDOW: "layer-shell" or "x11"; nullopt for anything else
// (an empty or unknown value leaves the choice to the program).
std::optional<MascotWindowKind> MascotWindowOverride(std::string_view value);

// What the session offers the choice.
struct MascotWindowOffer {
    bool waylandDisplay = false;  // WAYLAND_DISPLAY names a compositor that answered
    bool layerShell = false;      // its registry lists zwlr_layer_shell_v1 (with shm and a seat)
    bool windowSource = false;    // the compositor tells where the focused window is (sway's IPC)
};

// The layer surface when the compositor offers it and tells where the window to perch on is
// (without that the mascot could not perch on native windows, and the X path knows the X
// ones); the X11 window otherwise. An override is followed where it can be: the layer surface
// needs the layer shell, the X11 window is always there.
MascotWindowKind ChooseMascotWindow(const MascotWindowOffer& offer,
                                    std::optional<MascotWindowKind> override);

}  // namespace tk::wayland
