// The fixture of the X11 desktop layer's tests on a real X server: a Desktop of its own and
// a plain connection to look at the server with.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "toolkit/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace x11test {

class DesktopFixture : public testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
        std::string error;
        desktop = tk::x11::Desktop::open(nullptr, &error);
        ASSERT_NE(desktop, nullptr) << error;
        ASSERT_TRUE(raw.ok());
    }
    // Waits until both the window manager and the desktop layer name `w` as active.
    bool becomesActive(uint32_t w) {
        return waitUntil(
            [&] { return raw.activeWindow() == w && desktop->foregroundWindow() == w; });
    }
    std::unique_ptr<tk::x11::Desktop> desktop;
    RawX raw;
};

}  // namespace x11test
