// A small Windows program for the end-to-end checks under Wine, which sees only Wine's own
// windows as the foreground:
//   wine_probe target X Y W H TITLE   a plain window whose outer corner is at (X, Y); it
//                                     takes the foreground and stays until closed
//   wine_probe rect TITLE             the outer rectangle (GetWindowRect) of the top-level
//                                     window of that title: "L T R B"
//   wine_probe region TITLE           its window region, one "L T R B" line per rectangle
//   wine_probe foreground             the foreground window's title
//   wine_probe combo TITLE            the first combo box of that window: "rect L T R B" (screen
//                                     coordinates), one "item TEXT" line per list entry and
//                                     "text TEXT" for its edit text
//   wine_probe child TITLE TEXT       the screen rectangle "L T R B" of that window's child
//                                     window with that text (a button)
//   wine_probe texts TITLE            the text of every child window, one per line (what a
//                                     message box says)
// Texts are printed as UTF-8, whatever the ANSI code page.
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

void printUtf8Line(const char* tag, const wchar_t* text) {
    char utf8[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s%s\n", tag, utf8);
}

int printForeground() {
    HWND h = GetForegroundWindow();
    if (h == nullptr) return 1;
    wchar_t title[256] = {};
    GetWindowTextW(h, title, 256);
    printUtf8Line("", title);
    return 0;
}

BOOL CALLBACK findCombo(HWND child, LPARAM out) {
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    if (_wcsicmp(cls, L"ComboBox") != 0) return TRUE;
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
}

int printCombo(const wchar_t* title) {
    HWND h = findTop(title);
    if (h == nullptr) return 1;
    HWND combo = nullptr;
    EnumChildWindows(h, findCombo, reinterpret_cast<LPARAM>(&combo));
    if (combo == nullptr) return 1;
    RECT r{};
    GetWindowRect(combo, &r);
    std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::vector<wchar_t> item(
            static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) +
            1);
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item.data()));
        printUtf8Line("item ", item.data());
    }
    // Another process's combo keeps its text in its edit field: ask for it.
    wchar_t text[1024] = {};
    SendMessageW(combo, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    printUtf8Line("text ", text);
    return 0;
}

BOOL CALLBACK printChildText(HWND child, LPARAM) {
    wchar_t text[1024] = {};
    if (GetWindowTextW(child, text, 1024) > 0) printUtf8Line("", text);
    return TRUE;
}

struct ChildSearch {
    const wchar_t* text;
    HWND found;
};

BOOL CALLBACK findChildByText(HWND child, LPARAM lp) {
    auto* search = reinterpret_cast<ChildSearch*>(lp);
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    if (std::wcscmp(text, search->text) != 0) return TRUE;
    search->found = child;
    return FALSE;
}

int printChildRect(const wchar_t* title, const wchar_t* text) {
    HWND h = findTop(title);
    if (h == nullptr) return 1;
    ChildSearch search{text, nullptr};
    EnumChildWindows(h, findChildByText, reinterpret_cast<LPARAM>(&search));
    RECT r{};
    if (search.found == nullptr || !GetWindowRect(search.found, &r)) return 1;
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int printTexts(const wchar_t* title) {
    HWND h = findTop(title);
    if (h == nullptr) return 1;
    EnumChildWindows(h, printChildText, 0);
    return 0;
}

// The system's end of a session as a window receives it: WM_QUERYENDSESSION, then
// WM_ENDSESSION with the session really ending. Prints the answer to the query.
int endSession(const wchar_t* title) {
    HWND h = findTop(title);
    if (h == nullptr) return 1;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000,
                             &answer)) {
        return 1;
    }
    std::printf("%lu\n", static_cast<unsigned long>(answer));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &ignored);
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
    if (argc == 3 && std::wcscmp(argv[1], L"combo") == 0) return printCombo(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"texts") == 0) return printTexts(argv[2]);
    if (argc == 4 && std::wcscmp(argv[1], L"child") == 0) return printChildRect(argv[2], argv[3]);
    if (argc == 3 && std::wcscmp(argv[1], L"endsession") == 0) return endSession(argv[2]);
    std::fprintf(
        stderr,
        "usage: wine_probe target X Y W H TITLE | rect TITLE | region TITLE | foreground | "
        "combo TITLE | child TITLE TEXT | texts TITLE | endsession TITLE\n");
    return 2;
}
