// The individual controls: their values and the events their setters raise.
#include <algorithm>
#include <stdexcept>

#include "toolkit/files.h"
#include "toolkit/toolkit.h"

namespace tk {

// ---- Text helpers ---------------------------------------------------------------------

namespace {
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Byte offset of a 0-based character position (clamped to the end).
size_t byteOffset(const std::string& s, int32_t charIndex) {
    size_t i = 0;
    int32_t n = 0;
    while (i < s.size() && n < charIndex) {
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
        ++n;
    }
    return i;
}
}  // namespace

int32_t CharCount(const std::string& utf8) {
    int32_t n = 0;
    for (unsigned char c : utf8) {
        if (!isContinuation(c)) ++n;
    }
    return n;
}

std::string EraseChar(const std::string& utf8, int32_t charIndex) {
    if (charIndex < 0) return utf8;
    const size_t from = byteOffset(utf8, charIndex);
    const size_t to = byteOffset(utf8, charIndex + 1);
    std::string out = utf8;
    out.erase(from, to - from);
    return out;
}

// ---- Label ---------------------------------------------------------------------------

void Label::setCaption(std::string c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    changed(Prop::Caption);
}

void Label::copySettingsFrom(const Control& other) {
    Control::copySettingsFrom(other);
    if (const auto* o = dynamic_cast<const Label*>(&other)) {
        caption_ = o->caption_;
        alignment = o->alignment;
        transparent = o->transparent;
        backColor = o->backColor;
        font = o->font;
        wordWrap = o->wordWrap;
    }
}

// ---- TextBox -------------------------------------------------------------------------

void TextBox::setText(std::string t) {
    selStart_ = 0;
    if (t == text_) {
        changed(Prop::Caret);
        return;
    }
    text_ = std::move(t);
    changed(Prop::Text);
    if (Change) Change();
}

void TextBox::setSelStart(int32_t c) {
    selStart_ = std::clamp(c, 0, CharCount(text_));
    changed(Prop::Caret);
}

// ---- OptionButton, CheckBox ------------------------------------------------------------

void OptionButton::setValue(bool v) {
    if (!v) {
        if (value_) {
            value_ = false;
            changed(Prop::Value);
        }
        return;
    }
    if (value_) return;
    for (Control* c : form().controls()) {
        if (c != this && c->kind() == ControlKind::OptionButton && c->container() == container()) {
            auto* o = static_cast<OptionButton*>(c);
            if (o->value_) {
                o->value_ = false;
                o->changed(Prop::Value);
            }
        }
    }
    value_ = true;
    changed(Prop::Value);
    if (Click) Click();
}

void CheckBox::setValue(int32_t v) {
    if (v == value_) return;
    value_ = v;
    changed(Prop::Value);
    if (Click) Click();
}

// ---- ComboBox ------------------------------------------------------------------------

void ComboBox::clear() {
    items_.clear();
    text_.clear();
    listIndex_ = -1;
    changed(Prop::Items);
    changed(Prop::Text);
}

void ComboBox::addItem(std::string item) {
    items_.push_back(std::move(item));
    changed(Prop::Items);
}

const std::string& ComboBox::list(int32_t i) const {
    return items_.at(static_cast<size_t>(i));
}

void ComboBox::setText(std::string t) {
    text_ = std::move(t);
    listIndex_ = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == text_) {
            listIndex_ = static_cast<int32_t>(i);
            break;
        }
    }
    changed(Prop::Text);
}

// ---- PictureBox ----------------------------------------------------------------------

PictureBox::PictureBox(Form& form, std::string name, int16_t index, Control* container,
                       ControlKind kind)
    : Control(form, std::move(name), index, container), kind_(kind) {}

void PictureBox::setPicture(Picture p) {
    picture_ = std::move(p);
    if (autoSize && picture_) {
        const ScreenInfo s = Screen();
        width_ = static_cast<float>(picture_->image.width) * s.twipsPerPixelX;
        height_ = static_cast<float>(picture_->image.height) * s.twipsPerPixelY;
        changed(Prop::Geometry);
    }
    changed(Prop::Graphic);
}

int32_t PictureBox::scaleWidthPx() const {
    return std::max(0, TwipsToPixelsX(width_) - (border ? 4 : 0));
}

int32_t PictureBox::scaleHeightPx() const {
    return std::max(0, TwipsToPixelsY(height_) - (border ? 4 : 0));
}

void PictureBox::copySettingsFrom(const Control& other) {
    Control::copySettingsFrom(other);
    if (const auto* o = dynamic_cast<const PictureBox*>(&other)) {
        autoSize = o->autoSize;
        border = o->border;
        backColor = o->backColor;
    }
}

// ---- Timer ---------------------------------------------------------------------------

void Timer::setInterval(uint32_t ms) {
    ms = std::min(ms, kMaxInterval);
    if (ms == interval_) return;
    interval_ = ms;
    changed(Prop::Interval);
}

void Timer::setTimerEnabled(bool on) {
    if (on == timerEnabled_) return;
    timerEnabled_ = on;
    changed(Prop::Enabled);
}

// ---- File and directory lists ----------------------------------------------------------

FileListBox::FileListBox(Form& form, std::string name, std::string pat)
    : Control(form, std::move(name)), pattern(std::move(pat)) {
    visible_ = false;
}

void FileListBox::setPath(std::string folder) {
    path_ = std::move(folder);
    refresh();
}

void FileListBox::refresh() {
    names_ = ListFiles(path_, pattern);
}

const std::string& FileListBox::list(int32_t i) const {
    return names_.at(static_cast<size_t>(i));
}

void DirListBox::setPath(std::string folder) {
    path_ = std::move(folder);
    dirs_.clear();
    const std::string prefix = (!path_.empty() && path_.back() == '\\') ? path_ : path_ + "\\";
    for (const std::string& name : ListDirs(path_)) dirs_.push_back(prefix + name);
}

const std::string& DirListBox::list(int32_t i) const {
    return dirs_.at(static_cast<size_t>(i));
}

// ---- Menu ----------------------------------------------------------------------------

Menu::Menu(Form& form, std::string name, std::string cap, Menu* parent)
    : Control(form, std::move(name)), caption(std::move(cap)), parent_(parent) {
    if (parent_ != nullptr) parent_->items_.push_back(this);
}

}  // namespace tk
