// The contract suite's driver for the Win32 backend: the user's actions go to the real
// child windows, and the modal loops (popup menus, message boxes) are answered from a
// thread timer, which those loops keep running.
#include <windows.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "tests/contract/contract_driver.h"
#include "toolkit/win32/win32_backend.h"

namespace contract {

namespace {

// Plays the user against real Win32 windows and reads back what they show. Simple actions are sent
// as messages straight to the control or its parent. Menus and message boxes block their caller,
// so a thread timer calls answerModals() from within their loops: it takes the next caption from
// popups_ for a menu, and notes the text of a box in boxes_ before pressing OK. A popup's answer
// therefore has to be queued before the menu opens. The timer callback finds the driver through
// g_driver, so one driver can exist at a time.
class Win32Driver;
// A timer callback is given no pointer of ours, so the driver is kept here from its constructor to
// its destructor.
Win32Driver* g_driver = nullptr;

// Text beyond 1023 characters is cut off. The zeroed buffer gives an empty string when there is no
// text.
std::wstring textOf(HWND h) {
    wchar_t buf[1024] = {};
    GetWindowTextW(h, buf, 1024);
    return buf;
}

// Travels through the LPARAM of EnumThreadWindows: `answered` goes in, `found` comes out and stays
// null when no box matches.
struct FindDialog {
    HWND found = nullptr;
    const std::set<HWND>* answered = nullptr;
};

// A message box of this thread that has not been answered yet.
BOOL CALLBACK findMessageBox(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<FindDialog*>(lp);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    // #32770 is the system's window class for dialogs, message boxes among them. Returning FALSE
    // ends the enumeration at the first match.
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(h) && f->answered->count(h) == 0) {
        f->found = h;
        return FALSE;
    }
    return TRUE;
}

// keybd_event() puts the key into the system's input and returns at once, so the menu gets it only
// later, when its loop runs on.
void tapKey(BYTE vk) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

class Win32Driver final : public Driver {
  public:
    Win32Driver() : backend_(GetModuleHandleW(nullptr)) {
        // Set before the timer starts, as onTimer() needs it.
        g_driver = this;
        timer_ = SetTimer(nullptr, 0, 10, &Win32Driver::onTimer);
    }
    ~Win32Driver() override {
        // A WM_TIMER already in the queue may still be dispatched after KillTimer(); onTimer()
        // then finds g_driver null and does nothing.
        if (timer_ != 0) KillTimer(nullptr, timer_);
        g_driver = nullptr;
    }
    tk::Backend& backend() override { return backend_; }

    void runFor(int ms) override {
        const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
        // At least one pass is made, even for ms = 0. Sleep(1) keeps the wait from using up the
        // processor.
        do {
            backend_.doEvents();
            backend_.presentAll();
            Sleep(1);
        } while (GetTickCount64() < until);
    }

    void answerNextPopup(const std::string& caption) override { popups_.push_back(caption); }
    std::vector<std::string> messageBoxes() override { return boxes_; }

    // The changed middle part is selected and replaced, as typing over a selection does.
    void userTypes(tk::TextBox& box, const std::string& newText, int32_t) override {
        HWND e = tk::win32::Win32Backend::hwndOf(box);
        if (e == nullptr || !IsWindowVisible(e) || !IsWindowEnabled(e)) return;
        const std::wstring before = textOf(e);
        const std::wstring after = tk::win32::Widen(newText);
        // Counted in UTF-16 units, as the edit control does. From "abcd" to "abXd", head is 2 and
        // tail is 1, so typed is "X".
        size_t head = 0;
        while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
        size_t tail = 0;
        // Stops where the head begins, so that no character is counted twice: from "aa" to "aaa"
        // the tail stays 0 and one "a" is typed.
        while (tail < before.size() - head && tail < after.size() - head &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
            ++tail;
        }
        const std::wstring typed = after.substr(head, after.size() - head - tail);
        SetFocus(e);
        // EM_SETSEL takes a start and an end, not a length: 2 and 3 for the "c" of "abcd". An
        // empty `typed` then simply deletes the selection.
        SendMessageW(e, EM_SETSEL, head, static_cast<LPARAM>(before.size() - tail));
        SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
    }

    void userClicks(tk::CommandButton& button) override {
        HWND b = tk::win32::Win32Backend::hwndOf(button);
        // BM_CLICK is sent by the program and not by the mouse, so whether a user could reach the
        // button is checked here.
        if (b != nullptr && IsWindowVisible(b) && IsWindowEnabled(b)) {
            SendMessageW(b, BM_CLICK, 0, 0);
        }
    }

    // The title bar's close button.
    void userCloses(tk::Form& form) override {
        HWND h = tk::win32::Win32Backend::hwndOf(form);
        if (h != nullptr) SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    bool windowShown(const tk::Form& form) override {
        HWND h = tk::win32::Win32Backend::hwndOf(form);
        return h != nullptr && IsWindowVisible(h);
    }

    int32_t shownValue(const tk::Control& control) override {
        HWND h = tk::win32::Win32Backend::hwndOf(control);
        if (h == nullptr) return 0;
        const LRESULT state = SendMessageW(h, BM_GETCHECK, 0, 0);
        // The numbers match those of the Qt driver: 0 off, 1 on, 2 undetermined.
        return state == BST_CHECKED ? 1 : state == BST_INDETERMINATE ? 2 : 0;
    }

    std::vector<tk::Rect> shownOutline(const tk::Form& form) override {
        std::vector<tk::Rect> out;
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        if (rgn == nullptr) return out;
        // GetWindowRgn() copies into a region that has to exist already, and the copy is ours to
        // delete. It returns ERROR for a window without a region, which leaves the outline empty.
        if (GetWindowRgn(tk::win32::Win32Backend::hwndOf(form), rgn) != ERROR) {
            // The first call asks for the size in bytes, the second fills a buffer of that size.
            // The rectangles follow the header in Buffer, rdh.nCount of them.
            const DWORD size = GetRegionData(rgn, 0, nullptr);
            std::vector<char> buf(size);
            if (size != 0 &&
                GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(buf.data())) == size) {
                const auto* data = reinterpret_cast<const RGNDATA*>(buf.data());
                const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
                for (DWORD i = 0; i < data->rdh.nCount; ++i)
                    out.push_back({r[i].left, r[i].top, r[i].right, r[i].bottom});
            }
        }
        DeleteObject(rgn);
        return out;
    }

    uint64_t presents(const tk::Form& form) override {
        backend_.presentAll();
        return tk::win32::Win32Backend::presents(form);
    }

    // The button's notification, as its click sends it, straight to the form: the
    // backend itself has to ignore it for a disabled control.
    void userClicks(tk::OptionButton& option) override { clickNotification(option); }
    void userClicks(tk::CheckBox& check) override { clickNotification(check); }

    void userPicks(tk::ComboBox& combo, int32_t index) override {
        HWND c = tk::win32::Win32Backend::hwndOf(combo);
        if (c == nullptr || !IsWindowVisible(c) || !IsWindowEnabled(c)) return;
        // CB_SETCURSEL changes the selection without notifying the parent, so the notifications a
        // user's choice would cause are sent by hand afterwards. The combo's handle in lParam
        // tells the parent which control they come from.
        SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        HWND parent = GetParent(c);
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(c));
    }

    // The icon's callback message of a right click, as the shell sends it; the menu that
    // opens is answered like any other.
    std::string userOpensTray(const std::string& choice) override {
        HWND tray = tk::win32::Win32Backend::trayWindow();
        if (tray == nullptr) return {};
        // Queued before the message is sent, since the menu may open and be answered before
        // SendMessageW() returns. An empty choice dismisses the menu, yet its entries are still
        // returned.
        popups_.push_back(choice);
        lastMenu_.clear();
        SendMessageW(tray, WM_APP + 19, 1, WM_RBUTTONUP);
        runFor(50);
        return lastMenu_;
    }

    std::string shownTitle(const tk::Form& form) override {
        HWND h = tk::win32::Win32Backend::hwndOf(form);
        return h == nullptr ? std::string() : tk::win32::Narrow(textOf(h));
    }
    std::string shownText(const tk::Control& control) override {
        HWND h = tk::win32::Win32Backend::hwndOf(control);
        return h == nullptr ? std::string() : tk::win32::Narrow(textOf(h));
    }

  private:
    static void clickNotification(const tk::Control& control) {
        HWND b = tk::win32::Win32Backend::hwndOf(control);
        // Visibility is checked but not the enabled state, so a disabled control's notification
        // does reach the form.
        if (b == nullptr || !IsWindowVisible(b)) return;
        SendMessageW(GetParent(b), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                     reinterpret_cast<LPARAM>(b));
    }

    static VOID CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        if (g_driver != nullptr) g_driver->answerModals();
    }

    void answerModals() {
        // #32768 is the system's class for menu windows. While one is visible, message boxes are
        // left for a later tick.
        if (HWND menuWindow = FindWindowW(L"#32768", nullptr);
            menuWindow != nullptr && IsWindowVisible(menuWindow)) {
            if (menuWindow == answeredMenu_) return;  // keys on their way
            // The timer ticks again before the keys have closed the menu; without this note the
            // same menu would be answered twice and use up the next caption.
            answeredMenu_ = menuWindow;
            answerMenu(reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0)));
            return;
        }
        // Once no menu is visible the note is dropped, so a later menu counts as new even if its
        // window has the same handle.
        answeredMenu_ = nullptr;
        FindDialog f;
        f.answered = &answeredBoxes_;
        EnumThreadWindows(GetCurrentThreadId(), findMessageBox, reinterpret_cast<LPARAM>(&f));
        if (f.found == nullptr) return;
        // Noted before OK is pressed, because the box may still be there at the next tick.
        answeredBoxes_.insert(f.found);
        wchar_t text[1024] = {};
        GetDlgItemTextW(f.found, 0xFFFF, text, 1024);  // the box's message text
        boxes_.push_back(tk::win32::Narrow(text));
        // Posted and not sent, so that the box handles it in its own loop after this callback has
        // returned.
        PostMessageW(f.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(f.found, IDOK)));
    }

    // Down to the item (the keyboard skips separators), then Return; Escape dismisses.
    void answerMenu(HMENU menu) {
        // A menu uses up one caption whether or not an entry matches it.
        const std::string answer = popups_.empty() ? std::string() : popups_.front();
        if (!popups_.empty()) popups_.pop_front();
        const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
        lastMenu_.clear();
        // The entries are written down before anything is chosen, so the list is complete for a
        // dismissed menu too. A checked "A", a separator and "B" give "✓A|-|B".
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            if (!lastMenu_.empty()) lastMenu_ += "|";
            if ((state & MF_SEPARATOR) != 0) {
                lastMenu_ += "-";
                continue;
            }
            lastMenu_ += ((state & MF_CHECKED) != 0 ? "✓" : "") + tk::win32::Narrow(text);
        }
        // For "A", a separator and "B" with the answer "B", presses goes to 1, skips the separator
        // and reaches 2: Down twice, then Return.
        int presses = 0;
        for (int i = 0; i < count && !answer.empty(); ++i) {
            MENUITEMINFOW mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE;
            if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) break;
            if ((mii.fType & MFT_SEPARATOR) != 0) continue;
            ++presses;
            wchar_t text[256] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            // Compared without the check mark; the first match is taken.
            if (tk::win32::Narrow(text) == answer) {
                for (int k = 0; k < presses; ++k) tapKey(VK_DOWN);
                tapKey(VK_RETURN);
                return;
            }
        }
        // Reached with no answer or no matching entry: closes the menu without choosing anything.
        EndMenu();
    }

    tk::win32::Win32Backend backend_;
    UINT_PTR timer_ = 0;
    std::deque<std::string> popups_;
    std::string lastMenu_;  // the items of the menu answered last
    std::vector<std::string> boxes_;
    std::set<HWND> answeredBoxes_;
    HWND answeredMenu_ = nullptr;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() {
    return std::make_unique<Win32Driver>();
}

}  // namespace contract
