// The modal dialogs: the message box and the popup menu.
#include <windows.h>

#include <map>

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

}  // namespace tk::win32
