// Keeping the mascot's override-redirect window on top, on a real X server. The windows are
// override-redirect themselves, so that the window manager leaves their stacking alone; what
// the keeper is told of them (a managed window, an override-redirect one) comes in events
// made here, and the server's stacking order tells what the keeper did about it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "toolkit/x11/x11_stacking.h"
#include "toolkit/x11/xcb_util.h"
#include "x11_test_support.h"

namespace {

class Stacking : public testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(raw.ok());
        kept = window();
        xcb_map_window(raw.c(), kept);
        sync();
        keeper = tk::x11::StackKeeper(raw.c(), raw.root());
        keeper.keep(kept);
    }
    void TearDown() override {
        for (xcb_window_t w : made) xcb_destroy_window(raw.c(), w);
        xcb_flush(raw.c());
    }
    xcb_window_t window() {
        const xcb_window_t w = xcb_generate_id(raw.c());
        const uint32_t overrideRedirect = 1;
        xcb_create_window(raw.c(), XCB_COPY_FROM_PARENT, w, raw.root(), 0, 0, 20, 20, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        made.push_back(w);
        return w;
    }
    void sync() { tk::x11::Sync(raw.c()); }
    // Whether `a` is above `b` among the root's children, as the server has them now.
    bool above(xcb_window_t a, xcb_window_t b) {
        sync();
        tk::x11::Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(raw.c(), xcb_query_tree(raw.c(), raw.root()), nullptr));
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        int ia = -1;
        int ib = -1;
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (children[i] == a) ia = i;
            if (children[i] == b) ib = i;
        }
        return ia > ib && ib >= 0;
    }
    // The events the root's substructure brings, as the keeper reads them.
    void created(xcb_window_t w, bool overrideRedirect) {
        xcb_create_notify_event_t e{};
        e.response_type = XCB_CREATE_NOTIFY;
        e.parent = raw.root();
        e.window = w;
        e.override_redirect = overrideRedirect ? 1 : 0;
        keeper.handle(reinterpret_cast<const xcb_generic_event_t*>(&e));
    }
    void mapped(xcb_window_t w, bool overrideRedirect) {
        xcb_map_notify_event_t e{};
        e.response_type = XCB_MAP_NOTIFY;
        e.event = raw.root();
        e.window = w;
        e.override_redirect = overrideRedirect ? 1 : 0;
        keeper.handle(reinterpret_cast<const xcb_generic_event_t*>(&e));
    }
    void restacked(xcb_window_t w, xcb_window_t aboveSibling) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = raw.root();
        e.window = w;
        e.above_sibling = aboveSibling;
        keeper.handle(reinterpret_cast<const xcb_generic_event_t*>(&e));
    }

    x11test::RawX raw;
    tk::x11::StackKeeper keeper;
    xcb_window_t kept = 0;
    std::vector<xcb_window_t> made;
};

TEST_F(Stacking, AManagedWindowMappedAboveIsCoveredAgain) {
    const xcb_window_t other = window();  // a new window starts on top
    xcb_map_window(raw.c(), other);
    ASSERT_TRUE(above(other, kept));
    created(other, false);
    EXPECT_EQ(keeper.raises(), 0u);  // not mapped yet: it hides nothing
    mapped(other, false);
    EXPECT_TRUE(above(kept, other));
    EXPECT_EQ(keeper.raises(), 1u);
}

TEST_F(Stacking, OverrideRedirectWindowsAboveAreLeftThere) {
    // Menus and tooltips, or another window that keeps itself on top.
    const xcb_window_t menu = window();
    xcb_map_window(raw.c(), menu);
    created(menu, true);
    mapped(menu, true);
    EXPECT_TRUE(above(menu, kept));
    EXPECT_EQ(keeper.raises(), 0u);
}

TEST_F(Stacking, AWindowRestackedBelowNoLongerCounts) {
    const xcb_window_t other = window();
    created(other, false);
    // Its window manager puts it at the bottom before mapping it.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(raw.c(), other, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    restacked(other, XCB_WINDOW_NONE);
    xcb_map_window(raw.c(), other);
    mapped(other, false);
    EXPECT_EQ(keeper.raises(), 0u);
    EXPECT_TRUE(above(kept, other));
    // Raised right above the kept window later, it covers it again.
    const uint32_t values[] = {kept, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(raw.c(), other, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    restacked(other, kept);
    EXPECT_TRUE(above(kept, other));
    EXPECT_EQ(keeper.raises(), 1u);
}

// What lies above the kept window when keeping starts is read from the server.
TEST_F(Stacking, KeepingStartsFromTheServersOrder) {
    const xcb_window_t other = window();
    xcb_map_window(raw.c(), other);
    sync();
    tk::x11::StackKeeper fresh(raw.c(), raw.root());
    fresh.keep(kept);
    EXPECT_EQ(fresh.rereads(), 1u);
    // Known to be above and mapped: the next move of it that still leaves it there counts
    // as nothing new, a restack of it right above the kept window neither.
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = raw.root();
    e.window = other;
    e.above_sibling = kept;
    e.override_redirect = 1;
    fresh.handle(reinterpret_cast<const xcb_generic_event_t*>(&e));
    EXPECT_EQ(fresh.raises(), 0u);
    EXPECT_TRUE(above(other, kept));
}

}  // namespace
