// The application: loaded forms, event dispatch, ending, and the run-time functions that
// reach the backend.
#include <algorithm>
#include <exception>

#include "toolkit/toolkit.h"

namespace tk {

namespace {
// Not owned: the application constructed last, cleared by its own destructor. The run-time
// functions below reach the backend through it.
Application* g_current = nullptr;
}

// Writes what the user did straight into the fields, without running a handler or telling the
// backend. The functions in the input namespace decide which event follows.
struct InputAccess {
    static void setText(TextBox& t, std::string text, int32_t caret) {
        t.text_ = std::move(text);
        // The text is replaced first because the limit is the new text's length: with five
        // characters, caret 9 becomes 5 and caret -2 becomes 0.
        t.selStart_ = std::clamp(caret, 0, CharCount(t.text_));
    }
    static void setCaret(TextBox& t, int32_t caret) {
        t.selStart_ = std::clamp(caret, 0, CharCount(t.text_));
    }
    static void pick(ComboBox& c, int32_t index) {
        // at() throws for an index outside the list, so comboPicked checks the range before it
        // calls this.
        c.text_ = c.items_.at(static_cast<size_t>(index));
        c.listIndex_ = index;
    }
    static void edit(ComboBox& c, std::string text) {
        c.text_ = std::move(text);
        // Typed text selects no list entry, even if it equals one.
        c.listIndex_ = -1;
    }
    static void moved(Form& f, float left, float top) {
        f.left_ = left;
        f.top_ = top;
    }
};

Application::Application(Backend& backend) : backend_(backend) {
    g_current = this;
}

// Forms are taken down without asking QueryUnload, so no handler can cancel here. Detaching needs
// the controls alive, so it is finished for every form before any is freed.
Application::~Application() {
    // Forms go in reverse load order; the backend has nothing to mirror any more.
    if (trayOwner_ != nullptr) {
        backend_.removeTrayIcon();
        trayOwner_ = nullptr;
    }
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
        Form& f = **it;
        if (f.attached_) {
            for (auto c = f.controls_.rbegin(); c != f.controls_.rend(); ++c) backend_.detach(**c);
            backend_.detach(f);
            f.attached_ = false;
        }
    }
    loaded_.clear();
    graveyard_.clear();
    if (g_current == this) g_current = nullptr;
}

// Needs a living Application; there is no check for null.
Application& Application::current() {
    return *g_current;
}

// Takes ownership and runs the Load handler last, when the form is listed, attached and sized.
// Load is not called through dispatch, so an exception from it reaches the caller.
void Application::load(std::type_index type, std::unique_ptr<Form> owned) {
    Form& f = *owned;
    byType_[type] = &f;
    loaded_.push_back(std::move(owned));
    backend_.attach(f);
    f.attached_ = true;
    // Controls are attached in declaration order, so containers come before their children.
    for (Control* c : f.controls_) backend_.attach(*c);
    // The design gives the client area, while width_ and height_ include the frame, whose size is
    // asked once the form is attached. With 15 twips per pixel, a frame 6 pixels wide in all adds
    // 90 twips.
    if (f.designClient_) {
        const NonClient nc = backend_.nonClient(f);
        f.width_ =
            f.designClient_->first + static_cast<float>(nc.width) * backend_.twipsPerPixelX();
        f.height_ =
            f.designClient_->second + static_cast<float>(nc.height) * backend_.twipsPerPixelY();
        f.geometryChanged();
    } else if (f.autoRedraw_) {
        f.geometryChanged();
    }
    if (f.Load) f.Load();
}

// A snapshot in load order; the pointers are borrowed and end with their forms.
std::vector<Form*> Application::forms() const {
    std::vector<Form*> out;
    out.reserve(loaded_.size());
    for (const auto& f : loaded_) out.push_back(f.get());
    return out;
}

// Returns false only if QueryUnload cancels; a form that is not loaded counts as unloaded. The
// position is looked up again after the handler, which may have changed loaded_ and so invalidated
// the iterator.
bool Application::unload(Form& f, UnloadMode mode) {
    auto pos =
        std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& p) { return p.get() == &f; });
    if (pos == loaded_.end()) return true;
    bool cancel = false;
    if (f.QueryUnload) f.QueryUnload(cancel, mode);
    if (cancel) return false;
    // The handler may have unloaded the form itself.
    pos =
        std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& p) { return p.get() == &f; });
    if (pos == loaded_.end()) return true;
    // The icon's menu items belong to the form: the icon goes first.
    if (trayOwner_ == &f) {
        backend_.removeTrayIcon();
        trayOwner_ = nullptr;
    }
    // Reverse of the attach order, so children go before their containers and the form goes last.
    for (auto c = f.controls_.rbegin(); c != f.controls_.rend(); ++c) backend_.detach(**c);
    backend_.detach(f);
    f.attached_ = false;
    for (auto it = byType_.begin(); it != byType_.end(); ++it) {
        if (it->second == &f) {
            byType_.erase(it);
            break;
        }
    }
    // The form's own handler may still be running: free it once the event is over.
    graveyard_.push_back(std::move(*pos));
    // Ownership has moved to the graveyard, so this removes only an empty slot.
    loaded_.erase(pos);
    // Inside a dispatched handler the depth is above zero, and dispatch empties the graveyard
    // instead.
    if (dispatchDepth_ == 0) graveyard_.clear();
    // With no form left the program is over, as the platform's forms runtime has it.
    if (loaded_.empty() && !ended_) {
        ended_ = true;
        backend_.quit();
    }
    return true;
}

// Does not return: the exception unwinds the running handler up to dispatch, which swallows it.
void Application::end() {
    ended_ = true;
    backend_.quit();
    throw EndProgram{};
}

// Runs one event's handler. Calls nest when a handler's DoEvents brings in another event: depth
// goes to 2, and a form unloaded in the inner event is freed only when the outer one is over.
// After the end, events are dropped.
void Application::dispatch(const std::function<void()>& handler) {
    if (ended_) return;
    ++dispatchDepth_;
    try {
        handler();
    } catch (const EndProgram&) {
        // Stops only this level; an outer handler learns of the end from checkEnded when its
        // DoEvents or MsgBox returns.
        ended_ = true;
    } catch (const std::exception& e) {
        // The program traps no run-time errors: a failing operation ends it, with a report.
        ended_ = true;
        backend_.messageBox(std::string("Run-time error: ") + e.what(), "PAKILO");
        backend_.quit();
    }
    --dispatchDepth_;
    if (dispatchDepth_ == 0) graveyard_.clear();
}

// Called after each backend call below that may let other events run, so a handler does not carry
// on in a program that ended meanwhile.
void Application::checkEnded() {
    if (ended_) throw EndProgram{};
}

// ---- Run-time functions ----------------------------------------------------------------

namespace {
Application& app() {
    return Application::current();
}
Backend& backend() {
    return app().backend();
}
}  // namespace

void End() {
    app().end();
}

void DoEvents() {
    backend().doEvents();
    app().checkEnded();
}

void YieldDuringWork() {
    backend().yieldDuringWork();
    app().checkEnded();
}

void MsgBox(const std::string& text, const std::string& caption) {
    backend().messageBox(text, caption.empty() ? "PAKILO" : caption);
    app().checkEnded();
}

// Click runs directly within the caller's event, after the menu has closed; null means that
// nothing was chosen.
void PopupMenu(Form& owner, Menu& root) {
    Menu* chosen = backend().popupMenu(owner, root);
    app().checkEnded();
    if (chosen != nullptr && chosen->enabled() && chosen->Click) chosen->Click();
}

std::string BrowseForFolder(WindowHandle owner, const std::string& initial,
                            const std::string& title) {
    std::string chosen = backend().browseForFolder(owner, initial, title);
    app().checkEnded();
    return chosen;
}

float Rnd() {
    return app().random().next();
}

std::string AppPath() {
    return backend().programFolder();
}
std::string AppExeName() {
    return backend().exeBaseName();
}
std::string AppExeFile() {
    return backend().executablePath();
}

WindowHandle GetForegroundWindow() {
    return backend().foregroundWindow();
}
void SetForegroundWindow(WindowHandle w) {
    backend().setForegroundWindow(w);
}

// A zero handle and a failed read both give an empty title, so callers cannot tell them from a
// window without one.
std::string WindowTitle(WindowHandle w) {
    std::string title;
    if (w == 0 || !backend().windowTitle(w, title)) return {};
    return title;
}

// On failure the result is a fresh Rect, not what the backend may have left in r.
Rect WindowRect(WindowHandle w) {
    Rect r;
    if (w == 0 || !backend().windowRect(w, r)) return {};
    return r;
}

int32_t WorkAreaHeightPx() {
    return backend().workAreaHeightPx();
}
void KeybdEvent(uint8_t vk, bool keyUp) {
    backend().keyEvent(vk, keyUp);
}
Pixel SystemColor(int index) {
    return backend().systemColor(index);
}
const Capabilities& Caps() {
    return backend().capabilities();
}

// ---- What the backends report -----------------------------------------------------------

namespace input {

// runs() is asked at delivery, so a tick that arrives after the timer was stopped does nothing.
void timerFired(Timer& t) {
    app().dispatch([&t] {
        if (t.runs() && t.Tick) t.Tick();
    });
}

void mouseDown(Form& f, MouseButton b, int32_t shift, float x, float y) {
    app().dispatch([&] {
        if (f.MouseDown) f.MouseDown(b, shift, x, y);
    });
}

// The result is ignored: if QueryUnload cancels, the form simply stays open.
void closeRequested(Form& f) {
    app().dispatch([&f] { app().unload(f, UnloadMode::User); });
}

// Only records the position; no handler runs, so there is no dispatch.
void formMoved(Form& f, float left, float top) {
    InputAccess::moved(f, left, top);
}

void buttonClicked(CommandButton& b) {
    app().dispatch([&b] {
        if (b.enabled() && b.Click) b.Click();
    });
}

// The text is stored before Change runs, so the handler reads the new text. Once the program has
// ended, the edit is dropped as well.
void textEdited(TextBox& t, std::string text, int32_t caret) {
    app().dispatch([&] {
        InputAccess::setText(t, std::move(text), caret);
        if (t.Change) t.Change();
    });
}

void caretMoved(TextBox& t, int32_t caret) {
    InputAccess::setCaret(t, caret);
}

void optionClicked(OptionButton& o) {
    app().dispatch([&o] {
        if (o.enabled()) o.setValue(true);
    });
}

void checkClicked(CheckBox& c) {
    app().dispatch([&c] {
        // A value of 1 becomes 0; anything else becomes 1.
        if (c.enabled()) c.setValue(c.value() == 1 ? 0 : 1);
    });
}

void comboPicked(ComboBox& c, int32_t index) {
    app().dispatch([&] {
        // With three items, indexes 0 to 2 pass; others leave the selection alone and raise no
        // Click.
        if (index < 0 || index >= c.listCount()) return;
        InputAccess::pick(c, index);
        if (c.Click) c.Click();
    });
}

// Unlike textEdited, this raises no event and still stores the text after the program has ended.
void comboEdited(ComboBox& c, std::string text) {
    InputAccess::edit(c, std::move(text));
}

}  // namespace input

}  // namespace tk
