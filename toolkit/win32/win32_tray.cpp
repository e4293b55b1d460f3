// The notification-area icon: Shell_NotifyIconW with a hidden window of its own for the
// icon's callback message, and the icon's menu through TrackPopupMenu. The icon comes back
// when the task bar is made anew (Explorer restarted), as the shell announces by
// "TaskbarCreated".
#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <cwchar>
#include <map>

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

namespace {

constexpr UINT kTrayMessage = WM_APP + 19;
constexpr UINT kTrayId = 1;
constexpr wchar_t kTrayClass[] = L"PAKILO_Tray";
// The shell's own window of the notification area.
constexpr wchar_t kShellTrayClass[] = L"Shell_TrayWnd";
constexpr UINT_PTR kGuardTimer = 1;
constexpr UINT kGuardPeriod = 100;  // ms
constexpr int kGuardTicks = 30;

// One icon per program, as the toolkit has it.
struct Tray {
    HWND hwnd = nullptr;
    HICON icon = nullptr;
    Menu* root = nullptr;
    std::wstring tip;
    bool added = false;
    UINT taskbarCreated = 0;
    // For a while after the first icon: the window in the foreground other than the shell's.
    int guardTicks = 0;
    HWND lastForeground = nullptr;
};
Tray g_tray;

bool notify(DWORD message) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = g_tray.hwnd;
    nid.uID = kTrayId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = g_tray.icon;
    wcsncpy(nid.szTip, g_tray.tip.c_str(), (sizeof nid.szTip / sizeof nid.szTip[0]) - 1);
    return Shell_NotifyIconW(message, &nid) != FALSE;
}

HICON makeSmallIcon(const Picture& pic) {
    if (!pic || !pic->isIcon()) return nullptr;
    const std::vector<uint8_t>& b = pic->iconBytes;
    const int cx = GetSystemMetrics(SM_CXSMICON);
    const int cy = GetSystemMetrics(SM_CYSMICON);
    const int offset =
        LookupIconIdFromDirectoryEx(const_cast<PBYTE>(b.data()), TRUE, cx, cy, LR_DEFAULTCOLOR);
    if (offset <= 0 || static_cast<size_t>(offset) >= b.size()) return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(b.data()) + offset,
                                    static_cast<DWORD>(b.size() - offset), TRUE, 0x00030000, cx, cy,
                                    LR_DEFAULTCOLOR);
}

void openMenu() {
    Menu* root = g_tray.root;
    if (root == nullptr) return;
    // The user has reached the notification area: whatever is in front now is their choice.
    if (g_tray.guardTicks > 0) {
        g_tray.guardTicks = 0;
        KillTimer(g_tray.hwnd, kGuardTimer);
    }
    input::trayMenuOpening(*root);
    // Opening may have ended the program or taken the icon away.
    if (g_tray.root != root || g_tray.hwnd == nullptr) return;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    std::map<UINT, Menu*> ids;
    UINT next = 1;
    bool filled = true;
    for (Menu* m : root->items()) {
        if (!m->visible()) continue;
        if (m->isSeparator()) {
            filled = filled && AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
            continue;
        }
        const UINT state =
            (m->enabled() ? MF_ENABLED : MF_GRAYED) | (m->checked() ? MF_CHECKED : MF_UNCHECKED);
        ids[next] = m;
        filled = filled &&
                 AppendMenuW(menu, MF_STRING | state, next, Widen(m->caption()).c_str()) != FALSE;
        ++next;
    }
    POINT at{};
    Menu* chosen = nullptr;
    if (filled && GetCursorPos(&at)) {
        // The menu closes when the user clicks elsewhere only if its window is in front.
        ::SetForegroundWindow(g_tray.hwnd);
        const BOOL id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                       at.y, 0, g_tray.hwnd, nullptr);
        PostMessageW(g_tray.hwnd, WM_NULL, 0, 0);
        if (id > 0) {
            auto it = ids.find(static_cast<UINT>(id));
            if (it != ids.end()) chosen = it->second;
        }
    }
    DestroyMenu(menu);
    if (chosen != nullptr && g_tray.root == root) input::trayItemChosen(*chosen);
}

// A notification area that is a window of its own, shown when the first icon arrives (Wine's
// without a tray host), is mapped and activated by the window manager some time later and
// would keep the foreground the program handed back at start-up. For a few seconds after
// the icon first shows, the foreground goes back to the window that had it before.
// Whether a window belongs to the process that shows the notification area.
bool ofTheShell(HWND w) {
    HWND shell = FindWindowW(kShellTrayClass, nullptr);
    if (w == nullptr || shell == nullptr) return false;
    DWORD shellProcess = 0;
    DWORD process = 0;
    GetWindowThreadProcessId(shell, &shellProcess);
    GetWindowThreadProcessId(w, &process);
    return process != 0 && process == shellProcess;
}

void guardForeground() {
    HWND now = ::GetForegroundWindow();
    if (ofTheShell(now) && g_tray.lastForeground != nullptr && IsWindow(g_tray.lastForeground)) {
        ::SetForegroundWindow(g_tray.lastForeground);
    }
    if (--g_tray.guardTicks <= 0) KillTimer(g_tray.hwnd, kGuardTimer);
}

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kGuardTimer) {
        guardForeground();
        return 0;
    }
    if (msg == kTrayMessage) {
        const UINT event = LOWORD(lp);
        if (event == WM_RBUTTONUP || event == WM_LBUTTONUP || event == WM_CONTEXTMENU) openMenu();
        return 0;
    }
    if (g_tray.taskbarCreated != 0 && msg == g_tray.taskbarCreated) {
        if (g_tray.added) g_tray.added = notify(NIM_ADD);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

bool Win32Backend::showTrayIcon(Form& owner, Menu& menu, const Picture& icon,
                                const std::string& tip) {
    (void)owner;
    if (g_tray.hwnd == nullptr) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TrayProc;
        wc.hInstance = instance_;
        wc.lpszClassName = kTrayClass;
        RegisterClassExW(&wc);
        // A top-level window that is never shown: a message-only window cannot be brought
        // to the front, which the icon's menu needs.
        g_tray.hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"PAKILO", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, instance_, nullptr);
        g_tray.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        if (g_tray.hwnd == nullptr) {
            caps_.trayIcon = false;
            return false;
        }
    }
    HICON old = g_tray.icon;
    g_tray.icon = makeSmallIcon(icon);
    g_tray.tip = Widen(tip);
    g_tray.root = &menu;
    if (g_tray.added) {
        g_tray.added = notify(NIM_MODIFY);
    } else {
        g_tray.lastForeground = ::GetForegroundWindow();
        g_tray.added = notify(NIM_ADD);
        if (g_tray.added) {
            g_tray.guardTicks = kGuardTicks;
            SetTimer(g_tray.hwnd, kGuardTimer, kGuardPeriod, nullptr);
        }
    }
    if (old != nullptr) DestroyIcon(old);
    caps_.trayIcon = g_tray.added;
    if (!g_tray.added) g_tray.root = nullptr;
    return g_tray.added;
}

void Win32Backend::removeTrayIcon() {
    if (g_tray.added) (void)notify(NIM_DELETE);
    g_tray.added = false;
    g_tray.root = nullptr;
    if (g_tray.icon != nullptr) DestroyIcon(g_tray.icon);
    g_tray.icon = nullptr;
}

void Win32Backend::noteForegroundHandoff(HWND w) {
    if (g_tray.guardTicks > 0) g_tray.lastForeground = w;
}

HWND Win32Backend::trayWindow() {
    return g_tray.added ? g_tray.hwnd : nullptr;
}

}  // namespace tk::win32
