// Forms' windows on the simulated desktop: their handles, titles, outlines and stacking,
// and the user's actions on a whole window (the close button, a mouse button).
#include "toolkit/headless/headless_backend.h"

namespace tk::headless {

// Null for a form that is not attached, which callers must expect. The pointer leads into the
// map's entry and stays valid until detach erases it.
HeadlessBackend::FormState* HeadlessBackend::stateOf(const Form& f) {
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
    // The handle exists from here on, but the form joins history_ only later, when it is activated
    // or hidden.
    st.handle = nextHandle_++;
    st.title = f.caption();
    forms_[&f] = st;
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
                // The order matters: dropFromHistory removes the handle and passes on the
                // foreground if the form had it, then the handle returns as the least recent.
                // Hiding A in [A, B] gives [B, A]. Appending first would let the drop erase it
                // again.
                dropFromHistory(st->handle);
                history_.push_back(st->handle);
            }
            break;
        default:  // a new canvas (Prop::Canvas) is presented at the next turn of the loop
            break;
    }
}

std::string HeadlessBackend::titleOf(const Form& f) const {
    const FormState* st = stateOf(f);
    return st == nullptr ? std::string() : st->title;
}

void HeadlessBackend::detach(Form& f) {
    FormState* st = stateOf(f);
    if (st == nullptr) return;
    // Copied first because st points into the entry erased next. With the entry gone, isOnDesktop
    // no longer finds the form when dropFromHistory looks for a successor.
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
    // Refusal comes before anything is stored, so shapeOf and shapeUpdates keep describing the
    // last accepted outline.
    if (st == nullptr || refuseShapes || !caps.windowShape) return false;
    st->shape = banded;
    ++st->shapeUpdates;
    return true;
}

void HeadlessBackend::setTopMost(Form& f) {
    FormState* st = stateOf(f);
    if (st == nullptr) return;
    // The mark stays until the form is detached. A hidden form gets it too, but activateHandle
    // then leaves the foreground alone.
    st->topMost = true;
    activateHandle(st->handle);
}

void HeadlessBackend::activate(Form& f) {
    if (FormState* st = stateOf(f)) activateHandle(st->handle);
}

// A frame is drawn with several calls (clear, paint ...): it is presented once the event is
// over, and only when it is a new one.
void HeadlessBackend::presentAll() {
    for (auto& entry : forms_) {
        FormState& st = entry.second;
        // autoRedraw is tested first, so a form without it is never asked for a new frame and its
        // count stays put.
        if (st.form->autoRedraw() && st.form->image().takeNewFrame()) ++st.imageUpdates;
    }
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

bool HeadlessBackend::isShownOnDesktop(const Form& f) const {
    return stateOf(f) != nullptr && f.visible();
}

Rect HeadlessBackend::rectOf(const Form& f) const {
    const int32_t l = TwipsToPixelsX(f.left());
    const int32_t t = TwipsToPixelsY(f.top());
    // The right and bottom edges add the converted size to the converted corner, so the pixel size
    // does not vary with the position. At 15 twips per pixel, left 150 and width 3000 give 10 and
    // 210.
    return {l, t, l + TwipsToPixelsX(f.width()), t + TwipsToPixelsY(f.height())};
}

bool HeadlessBackend::close(Form& f) {
    // A hidden form can still be asked to close. True means the request was delivered, not that
    // the form has gone.
    if (stateOf(f) == nullptr) return false;
    input::closeRequested(f);
    return true;
}

bool HeadlessBackend::mouseDown(Form& f, MouseButton b, float x, float y) {
    FormState* st = stateOf(f);
    if (st == nullptr || !f.visible()) return false;
    // Activation comes before the event, so a handler that reads the foreground finds this form
    // there, and the "foreground" record precedes whatever the handler causes.
    activateHandle(st->handle);
    input::mouseDown(f, b, 0, x, y);
    return true;
}

}  // namespace tk::headless
