// The desktop layer's actions on a real X server with a window manager: activation, the
// synthetic Alt+Tab, and window outlines as the Qt backend sends them (on the connection
// that made the window, the server's verdict read at the next outline).
#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "desktop_fixture.h"
#include "perch_process.h"
#include "toolkit/x11/x11_desktop.h"
#include "toolkit/x11/x11_shape.h"
#include "toolkit/x11/xcb_util.h"
#include "x11_test_support.h"

namespace {

using tk::x11::Desktop;
using x11test::PerchProcess;
using x11test::waitUntil;

constexpr uint8_t kVkMenu = 0x12;
constexpr uint8_t kVkTab = 0x09;

class DesktopActions : public x11test::DesktopFixture {};

TEST_F(DesktopActions, ActivateHandsTheForegroundBack) {
    PerchProcess first({"--title", "first"});
    PerchProcess second({"--title", "second"});
    ASSERT_TRUE(becomesActive(second.id()));
    EXPECT_TRUE(desktop->activate(first.id()));
    EXPECT_TRUE(becomesActive(first.id()));
    EXPECT_TRUE(desktop->activate(second.id()));
    EXPECT_TRUE(becomesActive(second.id()));
    EXPECT_FALSE(desktop->activate(0));
}

TEST_F(DesktopActions, AltTabSwitchesToThePreviousWindow) {
    PerchProcess first({"--title", "first"});
    PerchProcess second({"--title", "second"});
    ASSERT_TRUE(becomesActive(second.id()));
    ASSERT_TRUE(desktop->sendKey(kVkMenu, false));
    ASSERT_TRUE(desktop->sendKey(kVkTab, false));
    ASSERT_TRUE(desktop->sendKey(kVkTab, true));
    ASSERT_TRUE(desktop->sendKey(kVkMenu, true));
    EXPECT_TRUE(becomesActive(first.id()));
    EXPECT_EQ(desktop->title(desktop->foregroundWindow()), "first");
}

TEST_F(DesktopActions, OnlyTheKnownVirtualKeysAreSent) {
    EXPECT_FALSE(desktop->sendKey(0x41, false));  // VK 'A'
    EXPECT_FALSE(desktop->sendKey(0x00, false));
}

class DesktopShape : public DesktopActions {
  protected:
    void SetUp() override {
        DesktopActions::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A window of another connection, as the Qt backend's windows are to the desktop layer.
        window = xcb_generate_id(raw.c());
        // Override-redirect, so that the window manager leaves it where it is once mapped.
        const uint32_t overrideRedirect = 1;
        const xcb_void_cookie_t ck =
            xcb_create_window_checked(raw.c(), XCB_COPY_FROM_PARENT, window, raw.root(), 10, 10, 64,
                                      48, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                      XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        tk::x11::Owned<xcb_generic_error_t> err(xcb_request_check(raw.c(), ck));
        ASSERT_EQ(err, nullptr);
    }
    void TearDown() override {
        if (window != 0) xcb_destroy_window(raw.c(), window);
        xcb_flush(raw.c());
    }
    std::vector<tk::Rect> readBack(xcb_shape_kind_t kind) {
        tk::x11::Owned<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
            raw.c(), xcb_shape_get_rectangles(raw.c(), window, kind), nullptr));
        std::vector<tk::Rect> out;
        if (!r) return out;
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
        const int n = xcb_shape_get_rectangles_rectangles_length(r.get());
        for (int i = 0; i < n; ++i) {
            out.push_back({rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                           rects[i].y + rects[i].height});
        }
        return out;
    }
    // Whether the pointer at (x, y) of the window is over it, as the server decides where a
    // click goes.
    bool pointerHits(int16_t x, int16_t y) {
        xcb_map_window(raw.c(), window);
        xcb_warp_pointer(raw.c(), XCB_WINDOW_NONE, raw.root(), 0, 0, 0, 0,
                         static_cast<int16_t>(10 + x), static_cast<int16_t>(10 + y));
        tk::x11::Owned<xcb_query_pointer_reply_t> r(
            xcb_query_pointer_reply(raw.c(), xcb_query_pointer(raw.c(), raw.root()), nullptr));
        return r && r->child == window;
    }
    // The outline as the backend sends it, then the server's verdict on it.
    bool shape(xcb_window_t w, const std::vector<tk::Rect>& rects) {
        if (!tk::x11::SetShape(raw.c(), w, rects, check)) return false;
        return tk::x11::CheckShape(raw.c(), check);
    }
    xcb_window_t window = 0;
    std::optional<uint32_t> check;
};

TEST_F(DesktopShape, RectanglesReadBackInTheSameOrder) {
    // Three bands: two spans, one wide span, and a single pixel.
    const std::vector<tk::Rect> outline = {
        {0, 0, 10, 5}, {20, 0, 30, 5}, {0, 5, 30, 9}, {5, 9, 6, 10}};
    ASSERT_TRUE(shape(window, outline));
    EXPECT_EQ(readBack(XCB_SHAPE_SK_BOUNDING), outline);

    // A second outline replaces the first.
    const std::vector<tk::Rect> smaller = {{2, 3, 4, 5}};
    ASSERT_TRUE(shape(window, smaller));
    EXPECT_EQ(readBack(XCB_SHAPE_SK_BOUNDING), smaller);
}

// Only the bounding shape is sent; the pointer still reaches the window only inside it.
TEST_F(DesktopShape, ClicksOutsideTheOutlinePassThrough) {
    const std::vector<tk::Rect> outline = {{0, 0, 10, 5}, {20, 0, 30, 5}, {0, 5, 30, 9}};
    ASSERT_TRUE(shape(window, outline));
    EXPECT_TRUE(pointerHits(2, 2));
    EXPECT_TRUE(pointerHits(25, 7));
    EXPECT_FALSE(pointerHits(15, 2));   // between the two spans of the first band
    EXPECT_FALSE(pointerHits(40, 20));  // inside the window, below the outline
    ASSERT_TRUE(shape(window, {{30, 20, 50, 30}}));
    EXPECT_FALSE(pointerHits(2, 2));
    EXPECT_TRUE(pointerHits(40, 25));
}

TEST_F(DesktopShape, EmptyOutlineLeavesNothing) {
    ASSERT_TRUE(shape(window, {}));
    EXPECT_TRUE(readBack(XCB_SHAPE_SK_BOUNDING).empty());
    EXPECT_FALSE(pointerHits(5, 5));
}

TEST_F(DesktopShape, RefusesWhatIsNotABandedOutline) {
    const std::vector<tk::Rect> outline = {{0, 0, 10, 5}};
    ASSERT_TRUE(shape(window, outline));
    struct Bad {
        const char* why;
        std::vector<tk::Rect> rects;
    };
    const Bad cases[] = {
        {"bands out of order", {{0, 5, 10, 9}, {0, 0, 10, 5}}},
        {"overlapping spans in a band", {{0, 0, 10, 5}, {5, 0, 15, 5}}},
        {"empty rectangle", {{3, 3, 3, 8}}},
        {"beyond 16-bit coordinates", {{0, 0, 70000, 5}}},
    };
    for (const Bad& c : cases) {
        EXPECT_FALSE(shape(window, c.rects)) << c.why;
        // A refused outline changes nothing.
        EXPECT_EQ(readBack(XCB_SHAPE_SK_BOUNDING), outline) << c.why;
    }
    EXPECT_FALSE(shape(0, outline));
}

}  // namespace
