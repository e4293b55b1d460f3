// sway's layout tree as the desktop link reads it, and the events that keep it fresh.
#include "toolkit/wayland/sway_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tk::Rect;
using tk::wayland::ApplyWindowEvent;
using tk::wayland::kNativeWindowBit;
using tk::wayland::ParseJson;
using tk::wayland::ReadSwayTree;
using tk::wayland::SwayTree;

// A get_tree reply cut to what matters, in the shape sway 1.7 sends: one output with a bar
// (the workspace is 30 pixels shorter), a tiled foot, a floating xterm, the scratchpad.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "name": "root", "focused": false,
  "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "nodes": [
      {"id": 2147483646, "type": "workspace", "name": "__i3_scratch",
       "rect": {"x": 0, "y": 0, "width": 0, "height": 0}, "nodes": [], "floating_nodes": []}]},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "focused": false,
     "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
     "nodes": [
       {"id": 4, "type": "workspace", "name": "1", "focused": false,
        "rect": {"x": 0, "y": 0, "width": 1280, "height": 770},
        "nodes": [
          {"id": 5, "type": "con", "name": "foot \u2014 sh", "app_id": "foot", "pid": 70,
           "shell": "xdg_shell", "focused": false, "window": null,
           "rect": {"x": 0, "y": 0, "width": 640, "height": 770}, "nodes": []}],
        "floating_nodes": [
          {"id": 6, "type": "floating_con", "name": "perch x11", "pid": 71,
           "shell": "xwayland", "window": 4194318, "focused": true,
           "rect": {"x": 300, "y": 250, "width": 400, "height": 300}, "nodes": []}]}]}]
})";

SwayTree tree() {
    const auto json = ParseJson(kTree);
    EXPECT_TRUE(json);
    auto t = ReadSwayTree(*json);
    EXPECT_TRUE(t);
    return t.value_or(SwayTree{});
}

TEST(SwayTree, KnowsEveryWindowTheFocusAndTheWorkArea) {
    const SwayTree t = tree();
    ASSERT_EQ(t.windows.size(), 2u);
    // The Xwayland window goes by its X id, the native one by its container id.
    EXPECT_EQ(t.focused, 4194318u);
    const auto& xterm = t.windows.at(4194318u);
    EXPECT_EQ(xterm.conId, 6);
    EXPECT_EQ(xterm.name, "perch x11");
    EXPECT_EQ(xterm.rect, (Rect{300, 250, 700, 550}));
    const auto& foot = t.windows.at(kNativeWindowBit | 5u);
    EXPECT_EQ(foot.name, "foot \xE2\x80\x94 sh");
    EXPECT_EQ(foot.rect, (Rect{0, 0, 640, 770}));
    ASSERT_TRUE(t.workArea);
    EXPECT_EQ(*t.workArea, (Rect{0, 0, 1280, 770}));  // the output less its bar
}

TEST(SwayTree, EventsMoveTheFocusRenameAndClose) {
    SwayTree t = tree();
    const auto focusFoot = ParseJson(R"({"change": "focus", "container": {"id": 5,
        "type": "con", "name": "foot", "app_id": "foot", "pid": 70, "focused": true,
        "rect": {"x": 10, "y": 20, "width": 640, "height": 770}}})");
    ApplyWindowEvent(t, *focusFoot);
    EXPECT_EQ(t.focused, kNativeWindowBit | 5u);
    EXPECT_EQ(t.windows.at(kNativeWindowBit | 5u).rect, (Rect{10, 20, 650, 790}));

    const auto title = ParseJson(R"({"change": "title", "container": {"id": 6,
        "type": "floating_con", "name": "vim", "window": 4194318, "pid": 71,
        "rect": {"x": 300, "y": 250, "width": 400, "height": 300}}})");
    ApplyWindowEvent(t, *title);
    EXPECT_EQ(t.windows.at(4194318u).name, "vim");
    EXPECT_EQ(t.focused, kNativeWindowBit | 5u);  // a title is no focus change

    const auto close = ParseJson(R"({"change": "close", "container": {"id": 5,
        "type": "con", "app_id": "foot", "pid": 70}})");
    ApplyWindowEvent(t, *close);
    EXPECT_EQ(t.focused, 0u);
    EXPECT_EQ(t.windows.count(kNativeWindowBit | 5u), 0u);
}

TEST(SwayTree, NonsenseIsNoWindow) {
    // Not a root, a rectangle far off, a window id beyond X's 32 bits, no id at all.
    EXPECT_FALSE(ReadSwayTree(*ParseJson(R"({"type": "output"})")));
    const auto odd = ParseJson(R"({"type": "root", "nodes": [
        {"type": "con", "pid": 1, "id": 7, "focused": true,
         "rect": {"x": 99999999999, "y": 0, "width": 10, "height": 10}},
        {"type": "con", "pid": 1, "id": 8, "window": 99999999999},
        {"type": "con", "pid": 1},
        {"type": "con", "id": 9, "nodes": [{"type": "con", "id": 10, "app_id": "a"}]}]})");
    const auto t = ReadSwayTree(*odd);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windows.at(kNativeWindowBit | 7u).rect, Rect{});  // known, without a place
    EXPECT_EQ(t->windows.count(kNativeWindowBit | 8u), 1u);        // by its container id
    EXPECT_EQ(t->windows.count(kNativeWindowBit | 9u), 0u);        // a split, not a window
    EXPECT_EQ(t->windows.count(kNativeWindowBit | 10u), 1u);
    EXPECT_FALSE(t->workArea);  // no workspace around the focus
}

}  // namespace
