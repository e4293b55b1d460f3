// What the program needs of sway's layout tree: every window with its title and rectangle,
// the focused one, and the work area of the workspace it is on. Read from get_tree replies
// and kept fresh by window events between them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "toolkit/types.h"
#include "toolkit/wayland/json_reader.h"

namespace tk::wayland {

// Windows are named as the X side names them where they have an X window (an Xwayland
// window's id, so that the program knows its own windows), otherwise by sway's container id
// with this bit set (X ids fit in 32 bits).
constexpr uint64_t kNativeWindowBit = uint64_t{1} << 40;

struct SwayWindow {
    int64_t conId = 0;
    int64_t pid = 0;   // the program behind it, 0 when sway does not say
    std::string name;  // its title, UTF-8
    Rect rect;         // as sway draws it, border and title bar included
};

struct SwayTree {
    std::map<uint64_t, SwayWindow> windows;
    uint64_t focused = 0;  // 0: no window has the focus (an empty workspace, say)
    // The usable part of the focused workspace's output: the output less its bars.
    std::optional<Rect> workArea;
};

// The handle of a container that is a window; 0 for other nodes or nonsense.
uint64_t SwayHandle(const JsonValue& con);

// The tree of a get_tree reply; nullopt when it is not one.
std::optional<SwayTree> ReadSwayTree(const JsonValue& root);

// Applies one window event ({"change": ..., "container": {...}}) to `tree`.
void ApplyWindowEvent(SwayTree& tree, const JsonValue& event);

}  // namespace tk::wayland
