// The desktop layer against a real X server with a window manager (run by xsession.sh):
// what it reads about the active window and the work area, and what its cache notices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "desktop_fixture.h"
#include "perch_process.h"
#include "toolkit/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace {

using tk::x11::Desktop;
using x11test::PerchProcess;
using x11test::waitUntil;

class DesktopOnX : public x11test::DesktopFixture {};

TEST_F(DesktopOnX, OpenboxOnXvfbOffersEverything) {
    const Desktop::Caps caps = desktop->capabilities();
    EXPECT_TRUE(caps.activeWindow);
    EXPECT_TRUE(caps.frameExtents);
    EXPECT_TRUE(caps.workArea);
    EXPECT_TRUE(caps.xtest);
    EXPECT_TRUE(caps.shape);
}

struct TitleCase {
    const char* name;
    std::vector<std::string> args;
    std::string title;
};

class ActiveTitle : public DesktopOnX, public testing::WithParamInterface<TitleCase> {};

TEST_P(ActiveTitle, ReadsTheActiveWindowsTitle) {
    PerchProcess target(GetParam().args);
    ASSERT_NE(target.id(), 0u);
    ASSERT_TRUE(becomesActive(target.id()));
    EXPECT_EQ(desktop->title(target.id()), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    X11Desktop, ActiveTitle,
    testing::Values(TitleCase{"ascii", {"--title", "perch target"}, "perch target"},
                    TitleCase{"japanese_utf8",
                              {"--title", "日本語のタイトル　ウィンドウ"},
                              "日本語のタイトル　ウィンドウ"},
                    TitleCase{"wm_name_only_latin1",
                              {"--title", "Café au lait", "--wm-name-only"},
                              "Café au lait"},
                    TitleCase{"empty", {"--title", ""}, ""}),
    [](const testing::TestParamInfo<TitleCase>& i) { return std::string(i.param.name); });

TEST_F(DesktopOnX, TitleFollowsChangesOfBothProperties) {
    PerchProcess target({"--title", "first"});
    ASSERT_TRUE(becomesActive(target.id()));
    ASSERT_EQ(desktop->title(target.id()), "first");
    raw.setProperty(target.id(), "_NET_WM_NAME", raw.atom("UTF8_STRING"), 8, "二番目");
    EXPECT_TRUE(waitUntil([&] { return desktop->title(target.id()) == "二番目"; }));
    // Without _NET_WM_NAME the old property counts, here in COMPOUND_TEXT (JIS X 0208).
    raw.setProperty(target.id(), "WM_NAME", raw.atom("COMPOUND_TEXT"), 8,
                    "old \x1B$)B\xC6\xFC\xCB\xDC");
    raw.deleteProperty(target.id(), "_NET_WM_NAME");
    EXPECT_TRUE(waitUntil([&] { return desktop->title(target.id()) == "old 日本"; }));
}

TEST_F(DesktopOnX, OuterRectIsTheFrameAsTheUserSeesIt) {
    PerchProcess target({"--x", "100", "--y", "50", "--width", "320", "--height", "200"});
    ASSERT_TRUE(becomesActive(target.id()));
    const std::vector<uint32_t> ext = raw.cardinals(target.id(), "_NET_FRAME_EXTENTS");
    ASSERT_EQ(ext.size(), 4u);
    tk::Rect r;
    ASSERT_TRUE(desktop->outerRect(target.id(), r));
    const auto width = static_cast<int32_t>(320 + ext[0] + ext[1]);
    const auto height = static_cast<int32_t>(200 + ext[2] + ext[3]);
    EXPECT_EQ(r, (tk::Rect{100, 50, 100 + width, 50 + height}));
    // Openbox draws exactly that much: its frame window, a child of the root, covers it.
    tk::Rect frame;
    ASSERT_TRUE(raw.geometry(raw.topLevel(target.id()), frame));
    EXPECT_EQ(r, frame);
}

TEST_F(DesktopOnX, OuterRectFollowsAMove) {
    PerchProcess target({"--x", "100", "--y", "50"});
    ASSERT_TRUE(becomesActive(target.id()));
    tk::Rect before;
    ASSERT_TRUE(desktop->outerRect(target.id(), before));
    raw.moveFrame(target.id(), 300, 220);
    tk::Rect after;
    EXPECT_TRUE(waitUntil([&] {
        return desktop->outerRect(target.id(), after) && after.left == 300 && after.top == 220;
    }));
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

// Once read, the rectangle follows the window from the events it and its frame send: a move
// and a resize cost no question to the server.
TEST_F(DesktopOnX, OuterRectFollowsMovesAndResizesWithoutAsking) {
    PerchProcess target({"--x", "100", "--y", "50", "--width", "320", "--height", "200"});
    ASSERT_TRUE(becomesActive(target.id()));
    tk::Rect before;
    ASSERT_TRUE(desktop->outerRect(target.id(), before));
    const uint64_t trips = desktop->roundTrips();
    raw.moveFrame(target.id(), 300, 220);
    tk::Rect after;
    EXPECT_TRUE(waitUntil([&] {
        return desktop->outerRect(target.id(), after) && after.left == 300 && after.top == 220;
    }));
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    // The client asks for a new size; the window manager resizes it and its frame.
    const uint32_t size[] = {400, 250};
    xcb_configure_window(raw.c(), target.id(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(raw.c());
    EXPECT_TRUE(waitUntil([&] {
        return desktop->outerRect(target.id(), after) &&
               after.right - after.left == before.right - before.left + 80 &&
               after.bottom - after.top == before.bottom - before.top + 50;
    })) << after.left
        << "," << after.top << " " << after.right << "," << after.bottom;
    EXPECT_EQ(desktop->roundTrips(), trips);
    // What the server says now, asked afresh, is what the events said.
    std::string error;
    std::unique_ptr<Desktop> fresh = Desktop::open(nullptr, &error);
    ASSERT_NE(fresh, nullptr) << error;
    tk::Rect asked;
    ASSERT_TRUE(fresh->outerRect(target.id(), asked));
    EXPECT_EQ(after, asked);
}

TEST_F(DesktopOnX, DestroyedWindowReadsAsNone) {
    PerchProcess below({"--title", "below"});
    PerchProcess top({"--title", "top"});
    ASSERT_TRUE(becomesActive(top.id()));
    ASSERT_EQ(desktop->title(top.id()), "top");
    const uint32_t gone = top.id();
    top.kill();
    ASSERT_TRUE(waitUntil([&] { return !raw.exists(gone); }));
    // The window manager may still name it for a moment; the desktop layer never does.
    EXPECT_NE(desktop->foregroundWindow(), gone);
    EXPECT_EQ(desktop->title(gone), "");
    tk::Rect r;
    EXPECT_FALSE(desktop->outerRect(gone, r));
    EXPECT_TRUE(becomesActive(below.id()));
}

TEST_F(DesktopOnX, NoWindowNamedReadsAsNone) {
    EXPECT_EQ(desktop->title(0), "");
    tk::Rect r{1, 2, 3, 4};
    EXPECT_FALSE(desktop->outerRect(0, r));
    EXPECT_EQ(r, (tk::Rect{1, 2, 3, 4}));
    // An id the server never gave out.
    EXPECT_EQ(desktop->title(0x7FFFFFF0u), "");
    EXPECT_FALSE(desktop->outerRect(0x7FFFFFF0u, r));
}

TEST_F(DesktopOnX, WorkAreaIsTheCurrentDesktopsAndFollowsStruts) {
    const std::vector<uint32_t> area = raw.cardinals(raw.root(), "_NET_WORKAREA");
    const std::vector<uint32_t> current = raw.cardinals(raw.root(), "_NET_CURRENT_DESKTOP");
    ASSERT_FALSE(current.empty());
    ASSERT_GE(area.size(), 4 * (current[0] + 1));
    const uint32_t* a = &area[4 * current[0]];
    const auto x = static_cast<int32_t>(a[0]), y = static_cast<int32_t>(a[1]);
    EXPECT_EQ(desktop->workArea(),
              (tk::Rect{x, y, x + static_cast<int32_t>(a[2]), y + static_cast<int32_t>(a[3])}));
    EXPECT_EQ(desktop->workArea(), (tk::Rect{0, 0, 1280, 800}));  // the harness's bare screen

    // A panel reserving 40 pixels at the top (and 30 at the bottom) shrinks the work area.
    PerchProcess panel({"--title", "panel"});
    ASSERT_NE(panel.id(), 0u);
    raw.setCardinals(panel.id(), "_NET_WM_STRUT", {0, 0, 40, 30});
    EXPECT_TRUE(waitUntil([&] {
        return desktop->workArea() == tk::Rect{0, 40, 1280, 770};
    })) << "work area stayed "
        << desktop->workArea().top << ".." << desktop->workArea().bottom;
    panel.kill();
    EXPECT_TRUE(waitUntil([&] { return desktop->workArea() == tk::Rect{0, 0, 1280, 800}; }));
}

TEST_F(DesktopOnX, UnchangedDesktopCostsNoRoundTrips) {
    PerchProcess target({"--title", "quiet"});
    ASSERT_TRUE(becomesActive(target.id()));
    // The tick's questions; once the window manager has settled, they come from the cache.
    const auto tick = [&] {
        const uint64_t w = desktop->foregroundWindow();
        tk::Rect r;
        return std::make_pair(desktop->title(w), desktop->outerRect(w, r) ? r : tk::Rect{});
    };
    const auto first = tick();
    EXPECT_EQ(first.first, "quiet");
    EXPECT_TRUE(waitUntil([&] {
        const uint64_t before = desktop->roundTrips();
        const auto again = tick();
        desktop->workArea();
        return again == first && desktop->roundTrips() == before;
    }));
    // In a batch, as one tick of the program is, the socket is read once for all questions.
    const uint64_t reads = desktop->socketReads();
    desktop->beginBatch();
    EXPECT_EQ(tick(), first);
    EXPECT_EQ(tick(), first);
    desktop->workArea();
    desktop->endBatch();
    EXPECT_EQ(desktop->socketReads(), reads + 1);
    // Outside a batch every question looks for news.
    (void)tick();
    EXPECT_GT(desktop->socketReads(), reads + 1);
}

}  // namespace
