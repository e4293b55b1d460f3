// The desktop as the program sees it: its own executable, the screen, the foreground
// window and synthetic keys.
#include <windows.h>

#include "toolkit/cp932.h"
#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

namespace {

// The running executable's full path; empty when the system does not give it.
std::wstring modulePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 2);  // cut off: try a larger buffer
    }
    return {};
}

size_t lastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

HWND toHwnd(WindowHandle w) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(w));
}

// DwmGetWindowAttribute, when dwmapi is there: the frame as the user sees it, without the
// invisible resize borders that GetWindowRect includes on newer systems.
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
constexpr DWORD kDwmExtendedFrameBounds = 9;

DwmGetWindowAttributeFn dwmAttribute() {
    static DwmGetWindowAttributeFn fn = [] {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        if (dwm == nullptr) return DwmGetWindowAttributeFn{nullptr};
        FARPROC p = GetProcAddress(dwm, "DwmGetWindowAttribute");
        return reinterpret_cast<DwmGetWindowAttributeFn>(reinterpret_cast<void*>(p));
    }();
    return fn;
}

}  // namespace

std::string Win32Backend::programFolder() {
    std::wstring path = modulePath();
    const size_t sep = lastSeparator(path);
    if (sep == std::wstring::npos) return {};
    path.resize(sep);
    // A drive root keeps its separator: "C:\", not "C:".
    if (path.size() == 2 && path[1] == L':') path += L'\\';
    return Narrow(path);
}

std::string Win32Backend::exeBaseName() {
    std::wstring path = modulePath();
    const size_t sep = lastSeparator(path);
    std::wstring name = sep == std::wstring::npos ? path : path.substr(sep + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return Narrow(name);
}

std::string Win32Backend::executablePath() {
    return Narrow(modulePath());
}

int32_t Win32Backend::screenWidthPx() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int32_t Win32Backend::screenHeightPx() {
    return GetSystemMetrics(SM_CYSCREEN);
}

int32_t Win32Backend::workAreaHeightPx() {
    // The bottom of the work area, where the taskbar begins. The inside of a maximised
    // window plus one caption says the same on most systems, but not everywhere (Wine gives
    // a full-screen height beyond the screen), so it is only the fallback.
    RECT area{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) && area.bottom > area.top) {
        return area.bottom;
    }
    return GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
}

Pixel Win32Backend::systemColor(int index) {
    return fromBgr(static_cast<uint32_t>(GetSysColor(index)));
}

WindowHandle Win32Backend::foregroundWindow() {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(::GetForegroundWindow()));
}

bool Win32Backend::windowTitle(WindowHandle w, std::string& utf8) {
    HWND h = toHwnd(w);
    if (h == nullptr || !IsWindow(h)) return false;
    SetLastError(0);
    const int len = GetWindowTextLengthW(h);
    if (len <= 0) {
        utf8.clear();
        return GetLastError() == 0 || IsWindow(h);
    }
    std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
    const int n = GetWindowTextW(h, buf.data(), len + 1);
    if (n < 0) return false;
    buf.resize(static_cast<size_t>(n));
    utf8 = Narrow(buf);
    return true;
}

bool Win32Backend::windowRect(WindowHandle w, Rect& px) {
    HWND h = toHwnd(w);
    if (h == nullptr || !IsWindow(h)) return false;
    RECT r{};
    bool got = false;
    if (DwmGetWindowAttributeFn fn = dwmAttribute()) {
        got = SUCCEEDED(fn(h, kDwmExtendedFrameBounds, &r, sizeof r));
    }
    if (!got && !GetWindowRect(h, &r)) return false;
    px = {r.left, r.top, r.right, r.bottom};
    return true;
}

void Win32Backend::setForegroundWindow(WindowHandle w) {
    HWND h = toHwnd(w);
    if (h != nullptr && IsWindow(h)) {
        ::SetForegroundWindow(h);
        noteForegroundHandoff(h);
    }
}

void Win32Backend::keyEvent(uint8_t vk, bool keyUp) {
    keybd_event(vk, 0, keyUp ? KEYEVENTF_KEYUP : 0, 0);
}

// ---- Text at the system's W calls: UTF-8 inside, UTF-16 outside -------------------------

std::wstring Widen(std::string_view utf8) {
    return WideFromCodePage(CP_UTF8, utf8);
}

std::string Narrow(std::wstring_view utf16) {
    return CodePageFromWide(CP_UTF8, utf16);
}

namespace {
bool isLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
}  // namespace

int32_t CharsInUnits(std::wstring_view utf16, size_t units) {
    if (units > utf16.size()) units = utf16.size();
    int32_t n = 0;
    for (size_t i = 0; i < units; ++i) {
        // A low surrogate belongs to the character its high surrogate started.
        if (!(i > 0 && isLowSurrogate(utf16[i]))) ++n;
    }
    return n;
}

size_t UnitsOfChars(std::wstring_view utf16, int32_t chars) {
    size_t i = 0;
    for (int32_t n = 0; i < utf16.size() && n < chars; ++n) {
        ++i;
        while (i < utf16.size() && isLowSurrogate(utf16[i])) ++i;
    }
    return i;
}

}  // namespace tk::win32
