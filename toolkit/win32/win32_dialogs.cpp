// The modal dialogs: the message box, the popup menu and the folder picker (the system's
// folder-browse dialog in its ANSI form, the initial folder selected from the callback,
// texts in code page 932).
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <map>
#include <string_view>
#include <vector>

#include "toolkit/cp932.h"
#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

namespace {

// The window a modal dialog belongs to: the active form of ours, if any.
HWND ownerWindow() {
    HWND active = GetActiveWindow();
    return active != nullptr && IsWindowVisible(active) ? active : nullptr;
}

// Fills a popup with the visible children of `root`; ids count from 1.
bool fillMenu(HMENU menu, const Menu& root, std::map<UINT, Menu*>& ids, UINT& next) {
    for (Menu* m : root.items()) {
        if (!m->visible()) continue;
        if (m->isSeparator()) {
            if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
            continue;
        }
        const std::wstring text = Widen(m->caption());
        const UINT state = m->enabled() ? MF_ENABLED : MF_GRAYED;
        if (!m->items().empty()) {
            HMENU sub = CreatePopupMenu();
            if (sub == nullptr) return false;
            if (!fillMenu(sub, *m, ids, next) ||
                !AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub),
                             text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
            continue;
        }
        const UINT id = next++;
        ids[id] = m;
        if (!AppendMenuW(menu, MF_STRING | state, id, text.c_str())) return false;
    }
    return true;
}

}  // namespace

void Win32Backend::messageBox(const std::string& text, const std::string& caption) {
    // Timers keep running inside the box's own loop, as they do under the system's.
    MessageBoxW(ownerWindow(), Widen(text).c_str(), Widen(caption).c_str(),
                MB_OK | MB_SETFOREGROUND);
}

Menu* Win32Backend::popupMenu(Form& owner, Menu& root) {
    HWND hwnd = hwndOf(owner);
    if (hwnd == nullptr) return nullptr;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    std::map<UINT, Menu*> ids;
    UINT next = 1;
    Menu* chosen = nullptr;
    POINT at{};
    if (fillMenu(menu, root, ids, next) && GetCursorPos(&at)) {
        // The owner must be in the foreground, or the menu does not close when the user
        // clicks elsewhere.
        ::SetForegroundWindow(hwnd);
        const BOOL id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                       at.y, 0, hwnd, nullptr);
        PostMessageW(hwnd, WM_NULL, 0, 0);
        if (id > 0) {
            auto it = ids.find(static_cast<UINT>(id));
            if (it != ids.end()) chosen = it->second;
        }
    }
    DestroyMenu(menu);
    return chosen;
}

// ---- The folder picker -------------------------------------------------------------

namespace {

constexpr UINT kCp932 = 932;

// lpData is the wide initial folder; the dialog is told it in both forms, ANSI first.
int CALLBACK BrowseCallbackProc(HWND hwnd, UINT msg, LPARAM, LPARAM lpData) {
    if (msg != BFFM_INITIALIZED) return 0;
    const auto* wide = reinterpret_cast<const wchar_t*>(lpData);
    const int n = lstrlenW(wide);
    std::wstring path(wide, static_cast<size_t>(n));
    std::string ansi;
    if (n > 0) {
        const int len =
            WideCharToMultiByte(kCp932, 0, path.data(), n, nullptr, 0, nullptr, nullptr);
        if (len > 0) {
            ansi.assign(static_cast<size_t>(len), '\0');
            WideCharToMultiByte(kCp932, 0, path.data(), n, ansi.data(), len, nullptr, nullptr);
        }
    }
    SendMessageA(hwnd, BFFM_SETSELECTIONA, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(ansi.c_str()));
    SendMessageA(hwnd, BFFM_SETSELECTIONW, static_cast<WPARAM>(-1), lpData);
    return 0;
}

}  // namespace

std::string Win32Backend::browseForFolder(WindowHandle owner, const std::string& initial,
                                          const std::string& title) {
    const std::string ansiTitle = ToCp932(title);
    BROWSEINFOA bi{};
    bi.hwndOwner = reinterpret_cast<HWND>(static_cast<uintptr_t>(owner));
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = nullptr;
    bi.lpszTitle = ansiTitle.c_str();
    bi.ulFlags = 0;
    // The initial folder travels through the ANSI code page and back, into a buffer of
    // 2 x (length + 2) wide characters, NUL-filled: the path, then NULs.
    std::wstring buffer;
    if (!initial.empty()) {
        std::string withNuls = ToCp932(initial);
        withNuls.append(2, '\0');
        const size_t chars = 2 * (static_cast<size_t>(CharCount(initial)) + 2);
        std::vector<char> bytes(chars, '\0');
        for (size_t i = 0; i < withNuls.size() && i < bytes.size(); ++i) bytes[i] = withNuls[i];
        buffer = WideFromCodePage(kCp932, std::string_view(bytes.data(), bytes.size()));
        buffer.push_back(L'\0');
        bi.lpfn = BrowseCallbackProc;
        bi.lParam = reinterpret_cast<LPARAM>(buffer.c_str());
    }
    LPITEMIDLIST list = SHBrowseForFolderA(&bi);
    if (list == nullptr) return {};
    // The call writes up to MAX_PATH characters, whatever the program's own buffer held.
    char path[MAX_PATH + 1] = {};
    std::string result;
    if (SHGetPathFromIDListA(list, path)) {
        path[MAX_PATH] = '\0';
        result = FromCp932(path);
    }
    // The ANSI path has "?" where the code page has no character. The program must not take
    // that for a name (it would save PICDIR with "?"): it is given the folder's real name,
    // which it then refuses with a message that names it.
    wchar_t wide[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(list, wide)) {
        wide[MAX_PATH] = L'\0';
        const std::string real = Narrow(wide);
        if (!FitsCp932(real)) result = real;
    }
    CoTaskMemFree(list);
    return result;
}

}  // namespace tk::win32
