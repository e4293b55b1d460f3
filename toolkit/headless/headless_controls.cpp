// Controls on the simulated desktop: what each one shows, its timer, and the user's
// actions on it.
#include <optional>

#include "toolkit/headless/headless_backend.h"

namespace tk::headless {

namespace {
// The kind is tested before each cast because the cast itself checks nothing. Any other kind
// yields nullopt, so attach and update store no entry for it and valueOf falls back to 0.
std::optional<int32_t> valueShown(const Control& c) {
    if (c.kind() == ControlKind::OptionButton) return static_cast<const OptionButton&>(c).value();
    if (c.kind() == ControlKind::CheckBox) return static_cast<const CheckBox&>(c).value();
    return std::nullopt;
}
}  // namespace

void HeadlessBackend::attach(Control& c) {
    if (c.kind() == ControlKind::Timer) rescheduleTimer(static_cast<Timer&>(c));
    // A null result means the control has no text to show, so texts_ gets no entry for it and
    // textOf answers with an empty string.
    if (const std::string* text = ShownText(c)) texts_[&c] = *text;
    if (const auto v = valueShown(c)) values_[&c] = *v;
}

void HeadlessBackend::update(Control& c, Prop p) {
    switch (p) {
        // Both properties feed a timer's schedule. For other kinds there is nothing to store,
        // since the user actions below read enabled() from the control at the time of the action.
        case Prop::Interval:
        case Prop::Enabled:
            if (c.kind() == ControlKind::Timer) rescheduleTimer(static_cast<Timer&>(c));
            break;
        case Prop::Caption:
        case Prop::Text:
            if (const std::string* text = ShownText(c)) texts_[&c] = *text;
            break;
        case Prop::Value:
            if (const auto v = valueShown(c)) values_[&c] = *v;
            break;
        default:
            break;
    }
}

// The maps are keyed by address, so entries must go with the control: a later one created at the
// same address would otherwise inherit its text or value.
void HeadlessBackend::detach(Control& c) {
    if (c.kind() == ControlKind::Timer) timers_.erase(static_cast<Timer*>(&c));
    texts_.erase(&c);
    values_.erase(&c);
}

int32_t HeadlessBackend::valueOf(const Control& c) const {
    auto it = values_.find(&c);
    return it == values_.end() ? 0 : it->second;
}

std::string HeadlessBackend::textOf(const Control& c) const {
    auto it = texts_.find(&c);
    return it == texts_.end() ? std::string() : it->second;
}

bool HeadlessBackend::click(CommandButton& b) {
    // The button's own state is not enough: its form must also be attached and visible, or the
    // click is refused before any event is raised.
    if (!b.shown() || !b.enabled() || !isShownOnDesktop(b.form())) return false;
    input::buttonClicked(b);
    return true;
}

bool HeadlessBackend::type(TextBox& t, std::string newText, int32_t caretAfter) {
    if (!t.shown() || !t.enabled() || !isShownOnDesktop(t.form())) return false;
    // texts_ is not touched here; textOf shows the edit only once update() arrives for the text.
    input::textEdited(t, std::move(newText), caretAfter);
    return true;
}

bool HeadlessBackend::typeChar(TextBox& t, const std::string& ch) {
    const std::string& text = t.text();
    // The caret counts characters; find its byte offset.
    size_t at = 0;
    // Each turn skips one lead byte and then its continuation bytes (10xxxxxx). With "éa" and the
    // caret at 1, at goes to 1, then past the second byte of "é" to 2. A caret beyond the end
    // stops at text.size().
    for (int32_t n = 0; at < text.size() && n < t.selStart(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    std::string next = text.substr(0, at) + ch + text.substr(at);
    // type() makes the shown and enabled checks, so a refused keystroke has changed nothing yet.
    // With the caret at 1 and one character typed, the new caret is 2.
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

}  // namespace tk::headless
