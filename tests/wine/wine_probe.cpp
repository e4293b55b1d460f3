// A small Windows program for the end-to-end checks under Wine, which sees only Wine's own
// windows as the foreground:
//   wine_probe target X Y W H TITLE   a plain window whose outer corner is at (X, Y); it
//                                     takes the foreground and stays until closed
//   wine_probe rect TITLE             the outer rectangle (GetWindowRect) of the top-level
//                                     window of that title: "L T R B"
//   wine_probe region TITLE           its window region, one "L T R B" line per rectangle
//   wine_probe foreground             the foreground window's title
// Exit code 0 on success, 1 when the window is not there, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

LRESULT CALLBACK targetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int runTarget(int x, int y, int w, int h, const wchar_t* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = targetProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"WineProbeTarget";
    if (RegisterClassW(&wc) == 0) return 1;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, x, y, w, h,
                                nullptr, nullptr, wc.hInstance, nullptr);
    if (hwnd == nullptr) return 1;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

HWND findTop(const wchar_t* title) {
    return FindWindowW(nullptr, title);
}

int printRect(const wchar_t* title) {
    HWND h = findTop(title);
    RECT r{};
    if (h == nullptr || !GetWindowRect(h, &r)) return 1;
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int printRegion(const wchar_t* title) {
    HWND h = findTop(title);
    if (h == nullptr) return 1;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (rgn == nullptr) return 1;
    int rc = 1;
    if (GetWindowRgn(h, rgn) != ERROR) {
        const DWORD size = GetRegionData(rgn, 0, nullptr);
        std::vector<char> buf(size);
        if (size != 0 && GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(buf.data())) == size) {
            const auto* data = reinterpret_cast<const RGNDATA*>(buf.data());
            const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i) {
                std::printf("%ld %ld %ld %ld\n", rects[i].left, rects[i].top, rects[i].right,
                            rects[i].bottom);
            }
            rc = 0;
        }
    }
    DeleteObject(rgn);
    return rc;
}

int printForeground() {
    HWND h = GetForegroundWindow();
    if (h == nullptr) return 1;
    wchar_t title[256] = {};
    GetWindowTextW(h, title, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 7 && std::wcscmp(argv[1], L"target") == 0) {
        return runTarget(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), argv[6]);
    }
    if (argc == 3 && std::wcscmp(argv[1], L"rect") == 0) return printRect(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"region") == 0) return printRegion(argv[2]);
    if (argc == 2 && std::wcscmp(argv[1], L"foreground") == 0) return printForeground();
    std::fprintf(
        stderr,
        "usage: wine_probe target X Y W H TITLE | rect TITLE | region TITLE | foreground\n");
    return 2;
}
