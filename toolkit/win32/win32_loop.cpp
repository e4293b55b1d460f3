// The window procedures, the message loop and the timers. Every call into the program goes
// through tk::input, which dispatches and catches; the procedures also catch whatever the
// backend itself might throw, so that no exception crosses into the system.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <windowsx.h>

#include "toolkit/session_end.h"
#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

extern const wchar_t kFormClass[] = L"PakiloForm";
namespace {
constexpr wchar_t kTimerClass[] = L"PakiloTimers";

Win32Backend* g_backend = nullptr;

int32_t shiftState(WPARAM wp) {
    int32_t s = 0;
    if ((wp & MK_SHIFT) != 0) s |= 1;
    if ((wp & MK_CONTROL) != 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}
}  // namespace

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        auto* p = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (p != nullptr && g_backend != nullptr) return g_backend->formMessage(*p, msg, wp, lp);
    } catch (...) {
        // Nothing of the program runs here; a failure of ours must not unwind into user32.
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TimerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        if (msg == WM_TIMER && g_backend != nullptr) {
            auto it = g_backend->timers_.find(static_cast<UINT_PTR>(wp));
            if (it != g_backend->timers_.end()) input::timerFired(*it->second);
            return 0;
        }
    } catch (...) {
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Backend::formMessage(FormPeer& p, UINT msg, WPARAM wp, LPARAM lp) {
    Form& f = *p.form;
    const float tx = tppX_;
    const float ty = tppY_;
    switch (msg) {
        case WM_CLOSE:
            // The model decides: QueryUnload may cancel, and unloading destroys the window.
            input::closeRequested(f);
            return 0;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            // The session ends: what must be kept is saved now, before the system ends us.
            if (msg == WM_QUERYENDSESSION || wp != 0) {
                Application::current().dispatch([] { RunSessionEnd(); });
            }
            return msg == WM_QUERYENDSESSION ? TRUE : 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const MouseButton b = msg == WM_LBUTTONDOWN   ? MouseButton::Left
                                  : msg == WM_RBUTTONDOWN ? MouseButton::Right
                                                          : MouseButton::Middle;
            input::mouseDown(f, b, shiftState(wp), static_cast<float>(GET_X_LPARAM(lp)) * tx,
                             static_cast<float>(GET_Y_LPARAM(lp)) * ty);
            return 0;
        }
        case WM_MOVE: {
            RECT r{};
            if (!GetWindowRect(p.hwnd, &r)) break;
            // Only a move from outside is news to the program; its own moves it knows.
            if (r.left == p.placed.left && r.top == p.placed.top) break;
            OffsetRect(&p.placed, r.left - p.placed.left, r.top - p.placed.top);
            input::formMoved(f, static_cast<float>(r.left) * tx, static_cast<float>(r.top) * ty);
            break;
        }
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_PAINT:
            onPaint(p);
            return 0;
        case WM_APP:
            present(p);
            return 0;
        case WM_COMMAND:
            onCommand(p, wp, lp);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return onCtlColor(p, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        case WM_DRAWITEM:
            onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(p.hwnd, msg, wp, lp);
}

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) {
    g_backend = this;
    // A quit that an earlier backend of this thread posted is not ours to obey.
    MSG stale;
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    if (HDC screen = GetDC(nullptr)) {
        const int dx = GetDeviceCaps(screen, LOGPIXELSX);
        const int dy = GetDeviceCaps(screen, LOGPIXELSY);
        if (dx > 0) tppX_ = 1440.0f / static_cast<float>(dx);
        if (dy > 0) tppY_ = 1440.0f / static_cast<float>(dy);
        ReleaseDC(nullptr, screen);
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kFormClass;
    const bool formClass = RegisterClassExW(&wc) != 0;
    WNDCLASSEXW tc{};
    tc.cbSize = sizeof tc;
    tc.lpfnWndProc = TimerProc;
    tc.hInstance = instance_;
    tc.lpszClassName = kTimerClass;
    const bool timerClass = RegisterClassExW(&tc) != 0;
    if (timerClass) {
        timerWindow_ = CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       instance_, nullptr);
        // Never shown: it owns the dialogs that have no task bar button.
        ownerWindow_ = CreateWindowExW(0, kTimerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance_, nullptr);
    }
    ready_ = formClass && timerWindow_ != nullptr;
}

Win32Backend::~Win32Backend() {
    for (auto& [id, t] : timers_) KillTimer(timerWindow_, id);
    timers_.clear();
    if (timerWindow_ != nullptr) DestroyWindow(timerWindow_);
    if (ownerWindow_ != nullptr) DestroyWindow(ownerWindow_);
    UnregisterClassW(kFormClass, instance_);
    UnregisterClassW(kTimerClass, instance_);
    if (comInitialized_) CoUninitialize();
    if (g_backend == this) g_backend = nullptr;
}

void Win32Backend::updateTimer(Timer& t, ControlPeer& p) {
    if (t.runs() && !quit_) {
        if (p.timerId == 0) p.timerId = nextTimerId_++;
        // SetTimer with a running id restarts its count, as a new interval should.
        if (SetTimer(timerWindow_, p.timerId, t.interval(), nullptr) != 0) {
            timers_[p.timerId] = &t;
            return;
        }
    }
    if (p.timerId != 0) {
        KillTimer(timerWindow_, p.timerId);
        timers_.erase(p.timerId);
    }
}

// Keyboard navigation of a dialog (Tab, Enter for the default button) without making the
// forms dialog boxes.
bool Win32Backend::dialogMessage(MSG& msg) {
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    if (top == nullptr) return false;
    auto* p = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(top, GWLP_USERDATA));
    if (p == nullptr || p->form->controls().empty()) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        for (Control* c : p->form->controls()) {
            if (c->kind() == ControlKind::CommandButton &&
                static_cast<CommandButton*>(c)->isDefault() && c->shown() && c->enabled()) {
                input::buttonClicked(*static_cast<CommandButton*>(c));
                return true;
            }
        }
    }
    return IsDialogMessageW(top, &msg) != 0;
}

void Win32Backend::doEvents() {
    // Once through what is waiting now; what the handlers post meanwhile waits for the
    // next turn.
    MSG msg;
    for (int budget = 10000; budget > 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); --budget) {
        if (msg.message == WM_QUIT) {
            quit_ = true;
            PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
            return;
        }
        if (dialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32Backend::run() {
    MSG msg;
    while (!quit_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (dialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    quit_ = true;
}

void Win32Backend::quit() {
    for (auto& [id, t] : timers_) KillTimer(timerWindow_, id);
    timers_.clear();
    quit_ = true;
    PostQuitMessage(0);
}

}  // namespace tk::win32
