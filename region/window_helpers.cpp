/*
 * Reads the foreground window and the monitors and gives positions in twips, the unit forms use.
 * GetActiveWindowInfo returns each answer as text, and the left and top getters parse that text
 * back into numbers. GetPerchScreen chooses its monitor in pixels and converts only the result.
 */
#include "region/window_helpers.h"

#include "toolkit/cp932.h"
#include "toolkit/numbers.h"

namespace pakilo {

std::string TitleAsAnsiBuffer(const std::string& utf8) {
    // The mascot asks for the same title on every tick: the last answer is kept, as the
    // conversion through the code page is the costliest part of the question.
    // Both start empty, which is also what an empty title converts to.
    thread_local std::string lastIn;
    thread_local std::string lastOut;
    if (utf8 != lastIn) {
        // The limit of 127 counts code page bytes, so the cut is made between the two conversions.
        lastOut = tk::FromCp932(tk::CutCp932(tk::ToCp932(utf8), 127));
        // Set last, so a conversion that throws leaves the previous pair matching.
        lastIn = utf8;
    }
    return lastOut;
}

std::string GetActiveWindowInfo(int16_t selector) {
    const tk::WindowHandle window = tk::GetForegroundWindow();
    if (selector == 0) {
        std::string title = window != 0 ? TitleAsAnsiBuffer(tk::WindowTitle(window)) : "";
        // The text stops at the first NUL, as the platform's buffer does.
        if (const size_t nul = title.find('\0'); nul != std::string::npos) title.resize(nul);
        return title;
    }
    // Without a foreground window the rectangle is all zero, and so are the four edges.
    const tk::Rect rect = window != 0 ? tk::WindowRect(window) : tk::Rect{};
    const tk::ScreenInfo s = tk::Screen();
    switch (selector) {
        case 1:
            // Multiplied as double, so large coordinates cannot overflow an integer; at 15 twips
            // per pixel a left edge of 100 gives 1500.
            return tk::StrDouble(static_cast<double>(s.twipsPerPixelX) * rect.left);
        case 2:
            return tk::StrDouble(static_cast<double>(s.twipsPerPixelY) * rect.top);
        case 3:
            return tk::StrDouble(static_cast<double>(s.twipsPerPixelX) * rect.right);
        case 4:
            return tk::StrDouble(static_cast<double>(s.twipsPerPixelY) * rect.bottom);
        default:
            return {};
    }
}

std::string GetActiveWindowTitle() {
    return GetActiveWindowInfo(0);
}

int32_t GetActiveWindowLeft() {
    return tk::CLngSaturate(tk::Val(GetActiveWindowInfo(1)));
}

int32_t GetActiveWindowTop() {
    return tk::CLngSaturate(tk::Val(GetActiveWindowInfo(2)));
}

int32_t GetWorkAreaHeight() {
    return tk::CLngSaturate(static_cast<double>(tk::Screen().twipsPerPixelY) *
                            tk::WorkAreaHeightPx());
}

int32_t PixelsToTwipsX(int32_t pixels) {
    return tk::CLngSaturate(static_cast<double>(tk::Screen().twipsPerPixelX) * pixels);
}

int32_t PixelsToTwipsY(int32_t pixels) {
    return tk::CLngSaturate(static_cast<double>(tk::Screen().twipsPerPixelY) * pixels);
}

PerchScreen GetPerchScreen(const tk::Form& mascot) {
    const std::vector<tk::MonitorInfo> monitors = tk::Monitors();
    // With one monitor the foreground window is not consulted at all.
    if (monitors.size() <= 1) return {0, 0, GetWorkAreaHeight()};
    const tk::WindowHandle window = tk::GetForegroundWindow();
    tk::Rect rect = window != 0 ? tk::WindowRect(window) : tk::Rect{};
    // An all-zero rectangle, from no window or from one that reports none, is replaced by the
    // mascot's own, converted to pixels to match the monitor areas.
    if (rect == tk::Rect{}) {
        const int32_t left = tk::TwipsToPixelsX(mascot.left());
        const int32_t top = tk::TwipsToPixelsY(mascot.top());
        rect = {left, top, left + tk::TwipsToPixelsX(mascot.width()),
                top + tk::TwipsToPixelsY(mascot.height())};
    }
    const tk::MonitorInfo m = tk::MonitorOfRect(monitors, rect);
    return {PixelsToTwipsX(m.area.left), PixelsToTwipsY(m.area.top),
            PixelsToTwipsY(m.workArea.bottom)};
}

void SetTopMost(tk::Form& form) {
    form.setTopMost();
}

// Forms are kept by name, not identity: every form bearing this name stays loaded.
void UnloadOtherForms(const std::string& name) {
    tk::Application& app = tk::Application::current();
    for (tk::Form* f : app.forms()) {
        if (f->name() != name) app.unload(*f, tk::UnloadMode::App);
    }
}

}  // namespace pakilo
