// The simulated desktop: the program's own files, the screen, other programs' windows,
// the foreground and the keys sent to it, and the record of what was shown.
#include "toolkit/headless/headless_backend.h"

namespace tk::headless {

namespace {
constexpr uint8_t kVkTab = 0x09;
constexpr uint8_t kVkMenu = 0x12;
}  // namespace

// A separator is added only when the folder lacks one at its end: "C:\" and "app" give "C:\app",
// while "C:\Tools" gives "C:\Tools\app".
std::string HeadlessBackend::executablePath() {
    const bool root = !programFolder_.empty() && programFolder_.back() == '\\';
    return programFolder_ + (root ? "" : "\\") + exeBaseName_;
}

void HeadlessBackend::record(std::string kind, std::string text, std::string detail) {
    records_.push_back({std::move(kind), std::move(text), std::move(detail)});
}

std::vector<Record> HeadlessBackend::recordsOf(const std::string& kind) const {
    std::vector<Record> out;
    for (const Record& r : records_) {
        if (r.kind == kind) out.push_back(r);
    }
    return out;
}

std::vector<std::string> HeadlessBackend::messages() const {
    std::vector<std::string> out;
    for (const Record& r : records_) {
        if (r.kind == "msgbox") out.push_back(r.text);
    }
    return out;
}

WindowHandle HeadlessBackend::addWindow(std::string title, Rect rect) {
    const WindowHandle h = nextHandle_++;
    // The entry must exist before activateHandle, which ignores handles that are not on the
    // desktop. Forms draw their handles from the same counter, so one handle can't name both a
    // form and another program's window.
    others_[h] = {h, std::move(title), rect};
    activateHandle(h);
    return h;
}

void HeadlessBackend::removeWindow(WindowHandle w) {
    others_.erase(w);
    dropFromHistory(w);
}

void HeadlessBackend::setWindowTitle(WindowHandle w, std::string title) {
    auto it = others_.find(w);
    if (it != others_.end()) it->second.title = std::move(title);
}

void HeadlessBackend::setWindowRect(WindowHandle w, Rect r) {
    auto it = others_.find(w);
    if (it != others_.end()) it->second.rect = r;
}

void HeadlessBackend::setForeground(WindowHandle w) {
    // Zero needs its own path because activateHandle would ignore it. history_ stays as it was, so
    // a later Alt+Tab goes to its first window still on the desktop. Nothing is recorded.
    if (w == 0) {
        foreground_ = 0;
        return;
    }
    activateHandle(w);
}

Form* HeadlessBackend::formOf(WindowHandle w) const {
    for (const auto& [form, st] : forms_) {
        if (st.handle == w) return st.form;
    }
    return nullptr;
}

// Another program's window counts as long as it is in others_, a form only while it is visible.
// This keeps a hidden form from taking the foreground.
bool HeadlessBackend::isOnDesktop(WindowHandle w) const {
    if (others_.count(w) != 0) return true;
    const Form* f = formOf(w);
    return f != nullptr && f->visible();
}

// Moves the window to the front of history_ without leaving a duplicate: [A, B, C] with C
// activated becomes [C, A, B]. Activating the window that is already in front adds no record.
void HeadlessBackend::activateHandle(WindowHandle w) {
    if (!isOnDesktop(w)) return;
    history_.erase(std::remove(history_.begin(), history_.end(), w), history_.end());
    history_.insert(history_.begin(), w);
    if (foreground_ != w) {
        foreground_ = w;
        record("foreground", std::to_string(w));
    }
}

// A window that goes away hands the foreground to the one active before it.
void HeadlessBackend::dropFromHistory(WindowHandle w) {
    history_.erase(std::remove(history_.begin(), history_.end(), w), history_.end());
    // A background window disappears without a record, as the foreground does not change.
    if (foreground_ != w) return;
    foreground_ = 0;
    // history_ can hold hidden forms, so each candidate is checked. If none qualifies, the
    // foreground stays 0 and "0" is recorded.
    for (WindowHandle h : history_) {
        if (isOnDesktop(h)) {
            foreground_ = h;
            break;
        }
    }
    record("foreground", std::to_string(foreground_));
}

// A desktop that names no foreground window reads as having none, as the others do.
WindowHandle HeadlessBackend::foregroundWindow() {
    if (!caps.foregroundWindow) return 0;
    // Checked again on reading because visible() is read live, while foreground_ moves only when
    // update() reports the change.
    return isOnDesktop(foreground_) ? foreground_ : 0;
}

bool HeadlessBackend::windowTitle(WindowHandle w, std::string& utf8) {
    if (auto it = others_.find(w); it != others_.end()) {
        utf8 = it->second.title;
        return true;
    }
    if (const Form* f = formOf(w)) {
        // The title last handed over, not the form's current caption. The state can't be null
        // here, as formOf found the form in the same map.
        utf8 = stateOf(*f)->title;
        return true;
    }
    return false;
}

bool HeadlessBackend::windowRect(WindowHandle w, Rect& px) {
    if (auto it = others_.find(w); it != others_.end()) {
        px = it->second.rect;
        return true;
    }
    if (const Form* f = formOf(w)) {
        px = rectOf(*f);
        return true;
    }
    return false;
}

void HeadlessBackend::setForegroundWindow(WindowHandle w) {
    // Recorded before the capability check, so a refused request still shows up. One that changes
    // the foreground is followed by a "foreground" record.
    record("setforeground", std::to_string(w));
    if (!caps.giveForeground) return;
    activateHandle(w);
}

// Alt+Tab switches to the window that was active before the current one.
void HeadlessBackend::keyEvent(uint8_t vk, bool keyUp) {
    record("key", std::to_string(vk), keyUp ? "up" : "down");
    if (!caps.syntheticKeys) return;
    if (vk == kVkMenu) altDown_ = !keyUp;
    if (vk == kVkTab && !keyUp && altDown_) {
        // With history_ [A, B, C] and A in front, a Tab press while Alt is down activates B and
        // leaves [B, A, C]; a second press returns to A. The loop must stop after activating,
        // since that reorders the vector it walks.
        for (size_t i = 0; i < history_.size(); ++i) {
            const WindowHandle h = history_[i];
            if (h != foreground_ && isOnDesktop(h)) {
                activateHandle(h);
                break;
            }
        }
    }
}

Pixel HeadlessBackend::systemColor(int index) {
    // Only index 4 follows menuColor; every other index gives the same fixed grey.
    return index == 4 ? menuColor : rgb(240, 240, 240);
}

}  // namespace tk::headless
