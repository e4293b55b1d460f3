// Shared pieces of the Win32 backend's tests: one backend and application per test, and a
// loop that runs the message queue until a condition holds.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/toolkit.h"
#include "toolkit/win32/win32_backend.h"

namespace win32_test {

class Win32Fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        backend_ = std::make_unique<tk::win32::Win32Backend>(GetModuleHandleW(nullptr));
        ASSERT_TRUE(backend_->ready());
        app_ = std::make_unique<tk::Application>(*backend_);
    }
    void TearDown() override {
        app_.reset();
        backend_.reset();
    }
    // Runs the queue until done() holds; false when it still does not after a long while
    // (a generous limit that only a broken backend reaches).
    bool pumpUntil(const std::function<bool()>& done) {
        const ULONGLONG until = GetTickCount64() + 10000;
        while (!done()) {
            if (GetTickCount64() > until) return false;
            backend_->doEvents();
            Sleep(5);
        }
        return true;
    }
    void pump() { backend_->doEvents(); }
    tk::win32::Win32Backend& backend() { return *backend_; }
    tk::Application& app() { return *app_; }

  private:
    std::unique_ptr<tk::win32::Win32Backend> backend_;
    std::unique_ptr<tk::Application> app_;
};

// The rectangles of a window's region, as the system holds them.
inline std::vector<tk::Rect> regionOf(HWND hwnd) {
    std::vector<tk::Rect> out;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (rgn == nullptr) return out;
    if (GetWindowRgn(hwnd, rgn) != ERROR) {
        const DWORD size = GetRegionData(rgn, 0, nullptr);
        std::vector<char> buf(size);
        if (size != 0 && GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(buf.data())) == size) {
            const auto* data = reinterpret_cast<const RGNDATA*>(buf.data());
            const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i) {
                out.push_back({r[i].left, r[i].top, r[i].right, r[i].bottom});
            }
        }
    }
    DeleteObject(rgn);
    return out;
}

}  // namespace win32_test
