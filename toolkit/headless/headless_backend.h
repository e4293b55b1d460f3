// The headless backend: an in-memory desktop, a virtual clock that fires timers, scripted
// answers for the modal dialogs, and a record of everything shown. It keeps the state
// its getters return and raises the same events, in the same order, as the real
// backends, so whole-program scenarios run on it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk::headless {

// Another program's window on the simulated desktop.
struct DesktopWindow {
    WindowHandle handle = 0;
    std::string title;
    Rect rect;  // outer rectangle in screen pixels
};

// One thing the program showed or did on the desktop, in order.
struct Record {
    std::string kind;    // "msgbox", "popup", "browse", "key", "foreground", "end", ...
    std::string text;    // the message, the popup's visible items joined by "|", ...
    std::string detail;  // caption, chosen item, initial folder, ...
};

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(std::string programFolder, std::string exeBaseName);
    ~HeadlessBackend() override;

    // ---- The simulated desktop (set up by the test) ----
    Capabilities caps;
    float tppX = 15.0f;
    float tppY = 15.0f;
    int32_t screenW = 1280;
    int32_t screenH = 800;
    int32_t workAreaH = 760;
    Pixel menuColor = rgb(240, 240, 240);
    NonClient dialogFrame{6, 29};  // border and title bar of a form that has them

    // The monitors, the primary first; empty: one, the screen with the work area's floor.
    std::vector<MonitorInfo> monitorList;

    // The entry that starts the program with the session: whether it exists, and whether
    // the disk refuses to write or remove it.
    bool sessionEntry = false;
    bool refuseSessionEntry = false;

    WindowHandle addWindow(std::string title, Rect rect);  // becomes the foreground
    void removeWindow(WindowHandle w);
    void setWindowTitle(WindowHandle w, std::string title);
    void setWindowRect(WindowHandle w, Rect r);
    void setForeground(WindowHandle w);  // 0: no foreground window
    [[nodiscard]] WindowHandle foreground() const { return foreground_; }

    // ---- The virtual clock ----
    [[nodiscard]] uint64_t now() const { return now_; }
    // Advances the clock, firing every timer that falls due, in time order.
    void advance(uint64_t ms);
    // Virtual milliseconds that pass at every yield to the message loop.
    uint32_t yieldCost = 0;
    // Runs at every yield, after the clock moved; lets a test act in the middle of work.
    std::function<void()> onYield;
    [[nodiscard]] uint64_t yields() const { return yields_; }
    // Ticks of a timer so far.
    [[nodiscard]] uint64_t ticks(const Timer& t) const;

    // ---- Scripted answers ----
    // The popup menu's next choice, by caption; "" dismisses the menu.
    void queuePopupChoice(std::string caption) { popupAnswers_.push_back(std::move(caption)); }
    // The folder picker's next answer: a program-form path, or "" for cancel.
    void queueFolderChoice(std::string path) { folderAnswers_.push_back(std::move(path)); }
    // Runs when a message box opens (after it is recorded), as if the user acted on the
    // desktop while it is up.
    std::function<void(const std::string& text)> onMessageBox;

    // ---- The notification area (the tray host runs unless caps.trayIcon is cleared) ----
    struct TrayState {
        bool shown = false;
        Form* owner = nullptr;
        Menu* menu = nullptr;
        Picture icon;
        std::string tip;
    };
    [[nodiscard]] const TrayState& tray() const { return tray_; }
    // The user opens the icon and picks the item of that caption ("" dismisses the menu).
    // Returns what the menu showed: the visible items' captions joined by "|", a ticked
    // item with "✓" in front; "" when no icon is shown. Recorded as "tray".
    std::string openTrayMenu(const std::string& choice);

    // ---- The record ----
    [[nodiscard]] const std::vector<Record>& records() const { return records_; }
    [[nodiscard]] std::vector<Record> recordsOf(const std::string& kind) const;
    [[nodiscard]] std::vector<std::string> messages()
        const;  // texts of the message boxes, in order
    void clearRecords() { records_.clear(); }
    [[nodiscard]] bool quitRequested() const { return quit_; }
    // How often a form's outline and persistent image were handed to the desktop (an image
    // at the end of an event, and only a new frame).
    [[nodiscard]] uint64_t shapeUpdates(const Form& f) const;
    [[nodiscard]] uint64_t imageUpdates(const Form& f) const;
    // The outline the desktop holds for a form's window.
    [[nodiscard]] std::vector<Rect> shapeOf(const Form& f) const;
    [[nodiscard]] bool isTopMost(const Form& f) const;
    [[nodiscard]] bool isShownOnDesktop(const Form& f) const;  // mapped: the form is visible
    // Outer rectangle of a form's window in screen pixels.
    [[nodiscard]] Rect rectOf(const Form& f) const;
    // The title a form's window shows and the text a control shows, as last handed over.
    [[nodiscard]] std::string titleOf(const Form& f) const;
    [[nodiscard]] std::string textOf(const Control& c) const;
    // What an option button or check box shows (0, 1 or 2), as last handed over.
    [[nodiscard]] int32_t valueOf(const Control& c) const;

    // ---- The user's actions; false when the control cannot take it (hidden, disabled)
    bool click(CommandButton& b);
    bool type(TextBox& t, std::string newText, int32_t caretAfter);
    // Types one character at the caret, as a keystroke does.
    bool typeChar(TextBox& t, const std::string& ch);
    bool pick(ComboBox& c, int32_t index);
    bool choose(OptionButton& o);
    bool toggle(CheckBox& c);
    bool close(Form& f);  // the title bar's close button, or a close from outside
    // A mouse button on a form: the form becomes the foreground window first.
    bool mouseDown(Form& f, MouseButton b, float x = 0, float y = 0);

    // ---- Backend ----
    [[nodiscard]] const Capabilities& capabilities() const override { return caps; }
    std::string programFolder() override { return programFolder_; }
    std::string exeBaseName() override { return exeBaseName_; }
    // The running executable: the program folder's file of the base name, no extension.
    std::string executablePath() override;
    float twipsPerPixelX() override { return tppX; }
    float twipsPerPixelY() override { return tppY; }
    int32_t screenWidthPx() override { return screenW; }
    int32_t screenHeightPx() override { return screenH; }
    // Without a work area the whole screen is used.
    int32_t workAreaHeightPx() override { return caps.workArea ? workAreaH : screenH; }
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
    std::vector<MonitorInfo> monitors() override;
    bool showTrayIcon(Form& owner, Menu& menu, const Picture& icon,
                      const std::string& tip) override;
    void removeTrayIcon() override;
    bool startsWithSession() override { return sessionEntry; }
    bool setStartWithSession(bool on) override;
    void doEvents() override;
    void run() override {}
    void quit() override;

    // A window the desktop refuses to shape (to test the program's reaction).
    bool refuseShapes = false;

  private:
    struct FormState {
        Form* form = nullptr;
        WindowHandle handle = 0;
        bool topMost = false;
        std::string title;
        std::vector<Rect> shape;
        uint64_t shapeUpdates = 0;
        uint64_t imageUpdates = 0;
    };
    struct TimerState {
        uint64_t due = 0;
        uint64_t ticks = 0;
    };
    FormState* stateOf(const Form& f);
    [[nodiscard]] const FormState* stateOf(const Form& f) const;
    [[nodiscard]] Form* formOf(WindowHandle w) const;
    void activateHandle(WindowHandle w);
    void dropFromHistory(WindowHandle w);
    [[nodiscard]] bool isOnDesktop(WindowHandle w) const;
    void rescheduleTimer(Timer& t);
    void presentAll();
    bool fireNextDue(uint64_t limit);
    void record(std::string kind, std::string text, std::string detail = {});

    std::string programFolder_;
    std::string exeBaseName_;
    std::map<const Form*, FormState> forms_;
    std::map<WindowHandle, DesktopWindow> others_;
    std::vector<WindowHandle> history_;  // activation order, most recent first
    WindowHandle foreground_ = 0;
    WindowHandle nextHandle_ = 0x10010;
    std::map<Timer*, TimerState> timers_;
    std::map<const Control*, std::string> texts_;  // what each control shows
    std::map<const Control*, int32_t> values_;     // ... and each option or check box
    uint64_t now_ = 0;
    uint64_t yields_ = 0;
    std::deque<std::string> popupAnswers_;
    std::deque<std::string> folderAnswers_;
    std::vector<Record> records_;
    bool altDown_ = false;
    bool quit_ = false;
    TrayState tray_;
};

}  // namespace tk::headless
