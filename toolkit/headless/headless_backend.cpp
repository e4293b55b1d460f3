// The headless desktop: windows, the foreground, forms' windows and the modal dialogs.
#include <algorithm>

#include "toolkit/headless/headless.h"

namespace tk::headless {

namespace {
constexpr uint8_t kVkTab = 0x09;
// The Windows virtual-key code of Alt.
constexpr uint8_t kVkMenu = 0x12;
}  // namespace

HeadlessBackend::HeadlessBackend(std::string programFolder, std::string exeBaseName)
    : programFolder_(std::move(programFolder)), exeBaseName_(std::move(exeBaseName)) {}

HeadlessBackend::~HeadlessBackend() = default;

std::string HeadlessBackend::executablePath() {
    // A drive root already ends in a backslash: "C:\" and "app" give "C:\app", and "C:\Tools"
    // gives "C:\Tools\app".
    const bool root = !programFolder_.empty() && programFolder_.back() == '\\';
    return programFolder_ + (root ? "" : "\\") + exeBaseName_;
}

// Records are kept in the order of the calls. The meaning of text and detail depends on the kind;
// for a message box they are its text and its caption.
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

// ---- Other windows and the foreground ---------------------------------------------------

WindowHandle HeadlessBackend::addWindow(std::string title, Rect rect) {
    // Forms take their handles from the same counter, so one number never names both a form and
    // another window.
    const WindowHandle h = nextHandle_++;
    // The entry must exist before the activation, which ignores handles that are not on the
    // desktop.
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
    // A form's handle is not found here and is ignored; its title follows the form's caption.
    if (it != others_.end()) it->second.title = std::move(title);
}

void HeadlessBackend::setWindowRect(WindowHandle w, Rect r) {
    auto it = others_.find(w);
    if (it != others_.end()) it->second.rect = r;
}

// Moves the foreground directly, without the giveForeground check that setForegroundWindow makes.
// Zero means that no window has it; that case leaves the history as it was and records nothing.
void HeadlessBackend::setForeground(WindowHandle w) {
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

// An attached form keeps its handle while hidden, but counts as being on the desktop only while
// visible.
bool HeadlessBackend::isOnDesktop(WindowHandle w) const {
    if (others_.count(w) != 0) return true;
    const Form* f = formOf(w);
    return f != nullptr && f->visible();
}

// Keeps history_ ordered from the most recently active window back, each handle in it once. The
// old place is erased before the handle goes to the front.
void HeadlessBackend::activateHandle(WindowHandle w) {
    if (!isOnDesktop(w)) return;
    history_.erase(std::remove(history_.begin(), history_.end(), w), history_.end());
    history_.insert(history_.begin(), w);
    // Activating the foreground window again records nothing, so each record made here stands for
    // a real change.
    if (foreground_ != w) {
        foreground_ = w;
        record("foreground", std::to_string(w));
    }
}

// A window that goes away hands the foreground to the one active before it.
void HeadlessBackend::dropFromHistory(WindowHandle w) {
    history_.erase(std::remove(history_.begin(), history_.end(), w), history_.end());
    // A window in the background can go without anyone gaining the foreground.
    if (foreground_ != w) return;
    foreground_ = 0;
    // The first handle still on the desktop is the most recently active one. With history 3, 2, 1,
    // window 3 going away and 2 hidden, 1 gets the foreground; with none left, 0 is recorded.
    for (WindowHandle h : history_) {
        if (isOnDesktop(h)) {
            foreground_ = h;
            break;
        }
    }
    record("foreground", std::to_string(foreground_));
}

WindowHandle HeadlessBackend::foregroundWindow() {
    // Asked anew because a form's visibility is read live, while foreground_ changes only when an
    // update arrives.
    return isOnDesktop(foreground_) ? foreground_ : 0;
}

bool HeadlessBackend::windowTitle(WindowHandle w, std::string& utf8) {
    if (auto it = others_.find(w); it != others_.end()) {
        utf8 = it->second.title;
        return true;
    }
    if (const Form* f = formOf(w)) {
        // The title is the one last reported through attach or a Caption update. The state cannot
        // be null, as formOf found the form in the same map.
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
    // The attempt is recorded even when it is refused, so a refusal shows as this record with no
    // "foreground" record after it.
    record("setforeground", std::to_string(w));
    if (!caps.giveForeground) return;
    activateHandle(w);
}

// Alt+Tab switches to the window that was active before the current one.
void HeadlessBackend::keyEvent(uint8_t vk, bool keyUp) {
    record("key", std::to_string(vk), keyUp ? "up" : "down");
    if (!caps.syntheticKeys) return;
    // The state of Alt lasts between calls, so Alt must be sent down before Tab and up afterwards.
    // Keys sent while syntheticKeys is off do not change it.
    if (vk == kVkMenu) altDown_ = !keyUp;
    if (vk == kVkTab && !keyUp && altDown_) {
        // With history 5, 3 and 5 in front, Tab activates 3 and the history becomes 3, 5; a second
        // Tab returns to 5. The activation reorders history_, so the loop must end right after it.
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
    return index == 4 ? menuColor : rgb(240, 240, 240);
}

// ---- Forms ------------------------------------------------------------------------------

HeadlessBackend::FormState* HeadlessBackend::stateOf(const Form& f) {
    // The pointer leads into the map and must not be used once detach has erased the entry.
    auto it = forms_.find(&f);
    return it == forms_.end() ? nullptr : &it->second;
}

const HeadlessBackend::FormState* HeadlessBackend::stateOf(const Form& f) const {
    auto it = forms_.find(&f);
    return it == forms_.end() ? nullptr : &it->second;
}

void HeadlessBackend::attach(Form& f) {
    FormState st;
    st.form = &f;
    st.handle = nextHandle_++;
    st.title = f.caption();
    // Attaching does not activate the form; that waits for its Visible update. Attaching again
    // replaces the whole state, with a new handle and counters back at their start.
    forms_[&f] = st;
}

void HeadlessBackend::attach(Control& c) {
    if (c.kind() == ControlKind::Timer) rescheduleTimer(static_cast<Timer&>(c));
    // A control without a shown text gets no entry, and textOf then answers with an empty string.
    if (const std::string* text = ShownText(c)) texts_[&c] = *text;
}

void HeadlessBackend::update(Form& f, Prop p) {
    FormState* st = stateOf(f);
    if (st == nullptr) return;
    switch (p) {
        case Prop::Caption:
            st->title = f.caption();
            break;
        case Prop::Visible:
            if (f.visible()) {
                activateHandle(st->handle);  // a window manager activates a new window
            } else {
                dropFromHistory(st->handle);
                // Has to follow the drop, which would erase it again. At the back the handle is
                // passed over while the form is hidden, because the searches ask isOnDesktop, and
                // showing the form moves it to the front.
                history_.push_back(st->handle);
            }
            break;
        case Prop::Canvas:
            // Only the number of canvas updates is kept, not the picture.
            ++st->imageUpdates;
            break;
        default:
            break;
    }
}

void HeadlessBackend::update(Control& c, Prop p) {
    switch (p) {
        case Prop::Interval:
        case Prop::Enabled:
            // Both properties bear on when a timer fires, so a change of either one sets its
            // schedule anew.
            if (c.kind() == ControlKind::Timer) rescheduleTimer(static_cast<Timer&>(c));
            break;
        case Prop::Caption:
        case Prop::Text:
            if (const std::string* text = ShownText(c)) texts_[&c] = *text;
            break;
        default:
            break;
    }
}

void HeadlessBackend::detach(Control& c) {
    // Both maps are keyed by the control's address, so an entry left behind could be taken for a
    // later control at the same address.
    if (c.kind() == ControlKind::Timer) timers_.erase(static_cast<Timer*>(&c));
    texts_.erase(&c);
}

std::string HeadlessBackend::titleOf(const Form& f) const {
    const FormState* st = stateOf(f);
    return st == nullptr ? std::string() : st->title;
}

std::string HeadlessBackend::textOf(const Control& c) const {
    auto it = texts_.find(&c);
    return it == texts_.end() ? std::string() : it->second;
}

void HeadlessBackend::detach(Form& f) {
    FormState* st = stateOf(f);
    if (st == nullptr) return;
    // Copied out first, because erasing the form destroys the state that st points to.
    const WindowHandle h = st->handle;
    forms_.erase(&f);
    dropFromHistory(h);
}

WindowHandle HeadlessBackend::windowHandle(const Form& f) {
    const FormState* st = stateOf(f);
    return st == nullptr ? 0 : st->handle;
}

NonClient HeadlessBackend::nonClient(const Form& f) {
    return f.borderStyle() == BorderStyle::None ? NonClient{} : dialogFrame;
}

bool HeadlessBackend::setWindowShape(Form& f, const std::vector<Rect>& banded) {
    FormState* st = stateOf(f);
    // A refusal leaves the earlier shape and the counter untouched, so shapeUpdates counts
    // accepted shapes only.
    if (st == nullptr || refuseShapes || !caps.windowShape) return false;
    st->shape = banded;
    ++st->shapeUpdates;
    return true;
}

void HeadlessBackend::setTopMost(Form& f) {
    FormState* st = stateOf(f);
    if (st == nullptr) return;
    // The mark is set even on a hidden form, for which the activation below does nothing.
    st->topMost = true;
    activateHandle(st->handle);
}

void HeadlessBackend::activate(Form& f) {
    if (FormState* st = stateOf(f)) activateHandle(st->handle);
}

uint64_t HeadlessBackend::shapeUpdates(const Form& f) const {
    const FormState* st = stateOf(f);
    return st == nullptr ? 0 : st->shapeUpdates;
}

uint64_t HeadlessBackend::imageUpdates(const Form& f) const {
    const FormState* st = stateOf(f);
    return st == nullptr ? 0 : st->imageUpdates;
}

std::vector<Rect> HeadlessBackend::shapeOf(const Form& f) const {
    const FormState* st = stateOf(f);
    return st == nullptr ? std::vector<Rect>{} : st->shape;
}

bool HeadlessBackend::isTopMost(const Form& f) const {
    const FormState* st = stateOf(f);
    return st != nullptr && st->topMost;
}

// Both conditions are needed: a form may be visible by its own property without being attached
// here. Most of the user's actions below are refused unless this holds.
bool HeadlessBackend::isShownOnDesktop(const Form& f) const {
    return stateOf(f) != nullptr && f.visible();
}

Rect HeadlessBackend::rectOf(const Form& f) const {
    const int32_t l = TwipsToPixelsX(f.left());
    const int32_t t = TwipsToPixelsY(f.top());
    // Position and size are converted separately, so the size in pixels does not depend on where
    // the form stands.
    return {l, t, l + TwipsToPixelsX(f.width()), t + TwipsToPixelsY(f.height())};
}

// ---- Modal dialogs ------------------------------------------------------------------------

void HeadlessBackend::messageBox(const std::string& text, const std::string& caption) {
    // Recorded before the callback runs, so the callback already finds this text in messages().
    record("msgbox", text, caption);
    if (onMessageBox) onMessageBox(text);
}

Menu* HeadlessBackend::popupMenu(Form& owner, Menu& root) {
    (void)owner;
    std::string shown;
    for (Menu* m : root.items()) {
        // Disabled items and separators are listed too, as long as they are visible; two items
        // might read "Open|Close".
        if (!m->visible()) continue;
        if (!shown.empty()) shown += "|";
        shown += m->caption();
    }
    std::string answer;
    // Each popup uses up one queued answer, even one that matches no item. An empty queue or an
    // empty answer leaves the menu without a choice.
    if (!popupAnswers_.empty()) {
        answer = popupAnswers_.front();
        popupAnswers_.pop_front();
    }
    Menu* chosen = nullptr;
    for (Menu* m : root.items()) {
        // Only what a user could pick is accepted, and of several items with the same caption the
        // first wins.
        if (!answer.empty() && m->visible() && m->enabled() && !m->isSeparator() &&
            m->caption() == answer) {
            chosen = m;
            break;
        }
    }
    record("popup", shown, chosen != nullptr ? chosen->caption() : std::string());
    return chosen;
}

std::string HeadlessBackend::browseForFolder(WindowHandle owner, const std::string& initial,
                                             const std::string& title) {
    std::string answer;
    if (!folderAnswers_.empty()) {
        answer = folderAnswers_.front();
        folderAnswers_.pop_front();
    }
    // The detail joins title, owner handle and answer with "|". An empty answer means that the
    // queue was empty or held an empty string.
    record("browse", initial, title + "|" + std::to_string(owner) + "|" + answer);
    return answer;
}

void HeadlessBackend::quit() {
    quit_ = true;
    record("end", "");
}

// ---- The user's actions -------------------------------------------------------------------

bool HeadlessBackend::click(CommandButton& b) {
    // The gate shared by the actions on controls: control shown and enabled, form on the desktop.
    // When it fails, no input is passed on and the caller gets false.
    if (!b.shown() || !b.enabled() || !isShownOnDesktop(b.form())) return false;
    input::buttonClicked(b);
    return true;
}

bool HeadlessBackend::type(TextBox& t, std::string newText, int32_t caretAfter) {
    // The new text replaces the whole content, so a caller that wants to insert must build the
    // full string first, as typeChar does.
    if (!t.shown() || !t.enabled() || !isShownOnDesktop(t.form())) return false;
    input::textEdited(t, std::move(newText), caretAfter);
    return true;
}

bool HeadlessBackend::typeChar(TextBox& t, const std::string& ch) {
    const std::string& text = t.text();
    // The caret counts characters; find its byte offset.
    size_t at = 0;
    for (int32_t n = 0; at < text.size() && n < t.selStart(); ++n) {
        // Steps over one lead byte, then over its continuation bytes (10xxxxxx). In "aéb" with the
        // caret at 2, the offset goes 0, 1, 3, so the insertion lands before "b". A caret past the
        // end stops at the end.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    std::string next = text.substr(0, at) + ch + text.substr(at);
    // The caret moves on by characters, not bytes: typing "é" adds 1 although the text grows by 2
    // bytes.
    return type(t, std::move(next), t.selStart() + CharCount(ch));
}

bool HeadlessBackend::pick(ComboBox& c, int32_t index) {
    if (!c.shown() || !c.enabled() || !isShownOnDesktop(c.form())) return false;
    input::comboPicked(c, index);
    return true;
}

bool HeadlessBackend::choose(OptionButton& o) {
    if (!o.shown() || !o.enabled() || !isShownOnDesktop(o.form())) return false;
    input::optionClicked(o);
    return true;
}

bool HeadlessBackend::toggle(CheckBox& c) {
    if (!c.shown() || !c.enabled() || !isShownOnDesktop(c.form())) return false;
    input::checkClicked(c);
    return true;
}

bool HeadlessBackend::close(Form& f) {
    // Being attached is enough, so a hidden form can be asked to close as well. True says that the
    // request was passed on, not that the form has gone.
    if (stateOf(f) == nullptr) return false;
    input::closeRequested(f);
    return true;
}

bool HeadlessBackend::mouseDown(Form& f, MouseButton b, float x, float y) {
    FormState* st = stateOf(f);
    if (st == nullptr || !f.visible()) return false;
    // The form comes to the foreground before the press is delivered, so code reacting to the
    // press already finds it there.
    activateHandle(st->handle);
    input::mouseDown(f, b, 0, x, y);
    return true;
}

}  // namespace tk::headless
