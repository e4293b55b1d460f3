// The Windows backend: the toolkit's forms and controls as plain Win32 windows (user32,
// gdi32, shell32, comctl32), Unicode throughout, UTF-8 inside the program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk::win32 {

// UTF-8 inside the program, UTF-16 at the Win32 "W" calls.
// Malformed input converts as far as the system's conversion takes it; never throws.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Characters (code points) in the first `units` UTF-16 units of a text: an edit control
// counts its caret in UTF-16 units, the program in characters.
int32_t CharsInUnits(std::wstring_view utf16, size_t units);
// The UTF-16 unit offset of a character position (clamped to the end).
size_t UnitsOfChars(std::wstring_view utf16, int32_t chars);

// Destroys a window of ours after cutting it off from its peer, so that none of the
// messages its destruction sends reaches a peer that is going away.
void DestroyPeerWindow(HWND hwnd);

// What the backend keeps for a form's window.
struct FormPeer final : Form::Peer {
    ~FormPeer() override;
    Form* form = nullptr;
    HWND hwnd = nullptr;
    RECT placed{};  // the outer rectangle last given to the window, pixels
    bool placedOnce = false;
    // The persistent image as a 32-bit top-down DIB section: tk::Pixel words are its BGRA.
    // `dib` is the one shown: a kept frame's, or `scratch` for a frame beyond the budget.
    HBITMAP dib = nullptr;
    int32_t dibW = 0, dibH = 0;
    struct Kept {
        HBITMAP dib = nullptr;
        int32_t width = 0, height = 0;
        uint64_t lastShown = 0;
    };
    // The borderless mascot's frames, by the framebuffer's key: a frame shown before is
    // shown again without copying its pixels, within a budget of bytes.
    std::map<uint64_t, Kept> kept;
    uint64_t keptBytes = 0;
    uint64_t shows = 0;
    HBITMAP scratch = nullptr;
    void* scratchBits = nullptr;
    int32_t scratchW = 0, scratchH = 0;
    bool geometryPending = false;  // the mascot's place and size wait for the present
    bool presentPending = false;
    uint64_t presents = 0;  // pictures handed to the screen
    HICON icon = nullptr;
    HBRUSH backBrush = nullptr;
    Pixel backBrushColor = 0;
};

// What the backend keeps for a control: its child window, if it has one, and the GDI
// objects it draws with.
struct ControlPeer final : Control::Peer {
    ~ControlPeer() override;
    Control* control = nullptr;
    HWND hwnd = nullptr;
    UINT_PTR timerId = 0;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    Pixel brushColor = 0;
    HICON icon = nullptr;
    int iconW = 0, iconH = 0;
    int settingText = 0;  // > 0 while the program sets the text: no EN_CHANGE then
};

class Win32Backend final : public Backend {
  public:
    explicit Win32Backend(HINSTANCE instance);
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    // False when the window classes could not be registered; nothing can be shown then.
    bool ready() const { return ready_; }

    const Capabilities& capabilities() const override { return caps_; }
    std::string programFolder() override;
    std::string exeBaseName() override;
    std::string executablePath() override;
    float twipsPerPixelX() override { return tppX_; }
    float twipsPerPixelY() override { return tppY_; }
    int32_t screenWidthPx() override;
    int32_t screenHeightPx() override;
    int32_t workAreaHeightPx() override;
    Pixel systemColor(int index) override;
    WindowHandle foregroundWindow() override;
    bool windowTitle(WindowHandle w, std::string& utf8) override;
    bool windowRect(WindowHandle w, Rect& px) override;
    void setForegroundWindow(WindowHandle w) override;
    void keyEvent(uint8_t vk, bool keyUp) override;

    void attach(Form& f) override;
    void attach(Control& c) override;
    void update(Form& f, Prop p) override;
    void update(Control& c, Prop p) override;
    void detach(Control& c) override;
    void detach(Form& f) override;
    WindowHandle windowHandle(const Form& f) override;
    NonClient nonClient(const Form& f) override;
    bool setWindowShape(Form& f, const std::vector<Rect>& banded) override;
    void setTopMost(Form& f) override;
    void activate(Form& f) override;

    void messageBox(const std::string& text, const std::string& caption) override;
    Menu* popupMenu(Form& owner, Menu& root) override;
    std::string browseForFolder(WindowHandle owner, const std::string& initial,
                                const std::string& title) override;

    // The monitors and the Startup folder's shortcut (win32_session.cpp), the
    // notification-area icon (win32_tray.cpp).
    std::vector<MonitorInfo> monitors() override;
    bool showTrayIcon(Form& owner, Menu& menu, const Picture& icon,
                      const std::string& tip) override;
    void removeTrayIcon() override;
    bool startsWithSession() override;
    bool setStartWithSession(bool on) override;
    // For tests: the window that receives the icon's messages while it is shown, or null.
    static HWND trayWindow();
    // The program handed the foreground to `w`: the window to give it back to should the
    // notification area take it while it comes up (win32_tray.cpp).
    static void noteForegroundHandoff(HWND w);

    void doEvents() override;
    void run() override;
    void quit() override;

    // For tests: the window of a form and of a control (null when it has none).
    static HWND hwndOf(const Form& f);
    static HWND hwndOf(const Control& c);
    // Presents every form whose persistent image changed, now rather than at the next
    // turn of the message loop.
    void presentAll();
    // How often a form's persistent image reached the screen.
    static uint64_t presents(const Form& f);

  private:
    friend LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK TimerProc(HWND, UINT, WPARAM, LPARAM);

    LRESULT formMessage(FormPeer& p, UINT msg, WPARAM wp, LPARAM lp);
    void onCommand(FormPeer& p, WPARAM wp, LPARAM lp);
    LRESULT onCtlColor(FormPeer& p, HDC dc, HWND child);
    void onDrawItem(const DRAWITEMSTRUCT& di);
    void onPaint(FormPeer& p);
    void present(FormPeer& p);
    void placeForm(FormPeer& p);
    // The DIB that shows the form's current frame, made or found; null when none can be.
    HBITMAP frameDib(FormPeer& p);
    void dropFrames(FormPeer& p);
    void postPresent(FormPeer& p);
    void applyIcon(FormPeer& p);
    void applyCloseButton(FormPeer& p);
    void applyStyle(FormPeer& p);
    HWND ownerFor(const Form& f) const;
    void applyTabOrder(Form& f);

    void createControlWindow(Control& c, ControlPeer& p, HWND parent);
    void placeControl(Control& c);
    void updateVisibility(Control& c);
    void applyText(Control& c, ControlPeer& p);
    void applyValue(Control& c, ControlPeer& p);
    void applyItems(ComboBox& c, ControlPeer& p);
    void applyFont(Control& c, ControlPeer& p);
    void fitComboHeight(Control& c, ControlPeer& p);
    static HFONT fitLabelFont(const Label& l, HFONT font, int height,
                              const std::function<HFONT(int, int)>& create);
    void applyGraphic(PictureBox& c, ControlPeer& p);
    void updateTimer(Timer& t, ControlPeer& p);
    bool dialogMessage(MSG& msg);

    HINSTANCE instance_;
    Capabilities caps_;
    bool ready_ = false;
    bool quit_ = false;
    bool comInitialized_ = false;
    float tppX_ = 15.0f;
    float tppY_ = 15.0f;
    HWND timerWindow_ = nullptr;
    HWND ownerWindow_ = nullptr;
    std::map<UINT_PTR, Timer*> timers_;
    UINT_PTR nextTimerId_ = 1;
    UINT nextControlId_ = 100;
    std::vector<FormPeer*> forms_;
};

}  // namespace tk::win32
