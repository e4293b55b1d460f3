// The Qt platform the program picks from the environment before Qt starts.
#include "toolkit/qt/qt_platform_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears one variable for the lifetime of the object, restoring what was there.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Case {
    const char* platform;  // QT_QPA_PLATFORM before; nullptr: unset
    const char* wayland;   // WAYLAND_DISPLAY
    const char* session;   // XDG_SESSION_TYPE
    const char* expected;  // QT_QPA_PLATFORM after; nullptr: still unset
};

class ChooseQtPlatformTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseQtPlatformTest, PicksXcbOnlyOnAWaylandSessionWithoutTheUsersChoice) {
    const Case& c = GetParam();
    EnvVar platform("QT_QPA_PLATFORM", c.platform);
    EnvVar wayland("WAYLAND_DISPLAY", c.wayland);
    EnvVar session("XDG_SESSION_TYPE", c.session);
    tk::qt::ChooseQtPlatform();
    const char* after = std::getenv("QT_QPA_PLATFORM");
    if (c.expected) {
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after, c.expected);
    } else {
        EXPECT_EQ(after, nullptr) << after;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ChooseQtPlatformTest,
    ::testing::Values(
        // An X11 session: Qt's own default is xcb already, nothing is set.
        Case{nullptr, nullptr, nullptr, nullptr}, Case{nullptr, nullptr, "x11", nullptr},
        Case{nullptr, "", "x11", nullptr},
        // A Wayland session, told either way: through Xwayland.
        Case{nullptr, "wayland-0", nullptr, "xcb"}, Case{nullptr, "wayland-1", "wayland", "xcb"},
        Case{nullptr, nullptr, "wayland", "xcb"}, Case{nullptr, "wayland-0", "x11", "xcb"},
        // An empty value is no choice (Qt reads it so too).
        Case{"", "wayland-0", nullptr, "xcb"},
        // The user's choice is kept, whatever it is.
        Case{"wayland", "wayland-0", "wayland", "wayland"},
        Case{"offscreen", "wayland-0", nullptr, "offscreen"},
        Case{"xcb", nullptr, "wayland", "xcb"}));

}  // namespace
