// Every caption of the program's dialogs fits its control on the Win32 backend, measured
// with the platform's own text metrics (GetTextExtentPoint32W, DrawTextW with DT_CALCRECT) in
// the font each control draws with, at the screen's dpi (the ctest entries run it under Wine
// at 96 and at 120 dpi).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/contract/fit_captions.h"
#include "toolkit/win32/win32_backend.h"

namespace {

tk::win32::Win32Backend* g_backend = nullptr;

int scaled(int px96) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return MulDiv(px96, dpi, 96);
}

fit::Measured measure(const tk::Control& c, bool wraps) {
    fit::Measured m;
    HWND h = tk::win32::Win32Backend::hwndOf(c);
    if (h == nullptr) return m;
    bool ignored = false;
    const std::wstring text = tk::win32::Widen(*fit::CaptionOf(c, ignored));
    RECT client{};
    GetClientRect(h, &client);
    m.roomWidth = client.right;
    m.roomHeight = client.bottom;
    HDC dc = GetDC(h);
    if (dc == nullptr) return m;
    auto* font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE one{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &one);
    m.needWidth = one.cx;
    // One line: its characters' height, the cell without the accent room above them.
    m.needHeight = tm.tmHeight - tm.tmInternalLeading;
    switch (c.kind()) {
        case tk::ControlKind::Label:
            if (wraps) {
                RECT r{0, 0, m.roomWidth, 0};
                DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                          DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
                m.needWidth = r.right - r.left;
                // Every line but the last takes its full cell.
                m.needHeight = r.bottom - r.top - tm.tmInternalLeading;
            }
            break;
        case tk::ControlKind::CheckBox:
        case tk::ControlKind::OptionButton:
            // The square or circle and the gap after it.
            m.roomWidth -= GetSystemMetrics(SM_CXMENUCHECK) + scaled(4);
            break;
        case tk::ControlKind::CommandButton:
            m.roomWidth -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
            m.roomHeight -= 2 * (GetSystemMetrics(SM_CYEDGE) + 1);
            break;
        case tk::ControlKind::Frame:
            // The caption breaks the top line from a few pixels in to before the right edge.
            m.roomWidth -= 2 * scaled(8);
            m.roomHeight = m.needHeight;
            break;
        default:
            break;
    }
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(h, dc);
    return m;
}

}  // namespace

#include "tests/contract/fit_captions_tests.h"

int main(int argc, char** argv) {
    tk::win32::Win32Backend backend(GetModuleHandleW(nullptr));
    g_backend = &backend;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
