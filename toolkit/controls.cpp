// The individual controls: their values and the events their setters raise.
#include <algorithm>
#include <stdexcept>

#include "toolkit/files.h"
#include "toolkit/toolkit.h"

namespace tk {

// ---- Text helpers ---------------------------------------------------------------------

namespace {
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the other bytes
// counts characters.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Byte offset of a 0-based character position (clamped to the end).
size_t byteOffset(const std::string& s, int32_t charIndex) {
    // Each round steps over one leading byte and its continuation bytes. In "aあb" position 2 gives
    // offset 4, as あ takes three bytes. A negative position gives 0.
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
    // The two offsets enclose one whole character: position 1 of "aあb" gives 1 and 4, leaving
    // "ab". Past the end both equal the size, so nothing is erased.
    const size_t from = byteOffset(utf8, charIndex);
    const size_t to = byteOffset(utf8, charIndex + 1);
    std::string out = utf8;
    out.erase(from, to - from);
    return out;
}

const std::string* ShownText(const Control& c) {
    if (const auto* l = dynamic_cast<const Label*>(&c)) return &l->caption();
    // Menu derives from Captioned, so it has to be turned away before the next test, which would
    // otherwise return its caption.
    if (c.kind() == ControlKind::Menu) return nullptr;
    if (const auto* k = dynamic_cast<const Captioned*>(&c)) return &k->caption();
    if (const auto* t = dynamic_cast<const TextBox*>(&c)) return &t->text();
    if (const auto* b = dynamic_cast<const ComboBox*>(&c)) return &b->text();
    return nullptr;
}

// ---- Label ---------------------------------------------------------------------------

void Label::setCaption(std::string c) {
    // Setting the same caption again raises no change.
    if (c == caption_) return;
    caption_ = std::move(c);
    changed(Prop::Caption);
}

void Label::setAlignment(Align a) {
    if (AssignChanged(alignment_, a)) changed(Prop::Style);
}
void Label::setTransparent(bool t) {
    if (AssignChanged(transparent_, t)) changed(Prop::Style);
}
void Label::setBackColor(Pixel c) {
    if (AssignChanged(backColor_, c)) changed(Prop::Style);
}
void Label::setFont(Font f) {
    if (AssignChanged(font_, std::move(f))) changed(Prop::Style);
}
void Label::setWordWrap(bool w) {
    if (AssignChanged(wordWrap_, w)) changed(Prop::Style);
}

void Label::copySettingsFrom(const Control& other) {
    Control::copySettingsFrom(other);
    // The fields are written directly, so this part raises no change itself. A control of another
    // type passes on only what the base class copies.
    if (const auto* o = dynamic_cast<const Label*>(&other)) {
        caption_ = o->caption_;
        alignment_ = o->alignment_;
        transparent_ = o->transparent_;
        backColor_ = o->backColor_;
        font_ = o->font_;
        wordWrap_ = o->wordWrap_;
    }
}

void Captioned::setCaption(std::string c) {
    if (AssignChanged(caption_, std::move(c))) changed(Prop::Caption);
}

void CommandButton::setDefault(bool d) {
    if (AssignChanged(isDefault_, d)) changed(Prop::Style);
}

void Line::setEnds(float x1, float y1, float x2, float y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // Raised on every call, even when the ends are the same as before.
    changed(Prop::Geometry);
}

void Line::setPen(Pixel color, int32_t width) {
    color_ = color;
    borderWidth_ = width;
    changed(Prop::Style);
}

// ---- TextBox -------------------------------------------------------------------------

void TextBox::setText(std::string t) {
    // The caret returns to the start even if the text turns out to be the same; in that case only
    // the caret change is raised and Change does not run.
    selStart_ = 0;
    if (t == text_) {
        changed(Prop::Caret);
        return;
    }
    text_ = std::move(t);
    changed(Prop::Text);
    // Runs last, so a handler already sees the new text and caret. A handler that sets the same
    // text again ends at the comparison above and does not loop.
    if (Change) Change();
}

void TextBox::setSelStart(int32_t c) {
    // Counted in characters, not bytes: with three characters, 10 becomes 3 and -1 becomes 0.
    selStart_ = std::clamp(c, 0, CharCount(text_));
    changed(Prop::Caret);
}

// ---- OptionButton, CheckBox ------------------------------------------------------------

void OptionButton::setValue(bool v) {
    // Switching a button off raises no Click and selects no other, so a group can end up with none
    // on.
    if (!v) {
        if (value_) {
            value_ = false;
            changed(Prop::Value);
        }
        return;
    }
    if (value_) return;
    // A group is the option buttons of this form that share one container. The others are switched
    // off before this one goes on, and their Click is not raised, so the handler below finds a
    // single button on.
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
    // An assignment from code runs the handler too; the comparison above stops one that sets the
    // same value again.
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
    // listIndex_ is not worked out again here: an item equal to the current text is only matched
    // at the next setText().
    items_.push_back(std::move(item));
    changed(Prop::Items);
}

const std::string& ComboBox::list(int32_t i) const {
    // at() throws std::out_of_range for a bad index. A negative one becomes a huge size_t and
    // throws as well, so passing a listIndex_ of -1 is an error.
    return items_.at(static_cast<size_t>(i));
}

void ComboBox::setText(std::string t) {
    text_ = std::move(t);
    // Text that is not in the list is kept with index -1. Among duplicates the first wins: items
    // A, B, B and text B give 1.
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

void PictureBox::setAutoSize(bool on) {
    // Only stored; the box takes a picture's size at the next setPicture().
    autoSize_ = on;
}
void PictureBox::setBorder(bool on) {
    if (AssignChanged(border_, on)) changed(Prop::Style);
}
void PictureBox::setBackColor(Pixel c) {
    if (AssignChanged(backColor_, c)) changed(Prop::Style);
}

void PictureBox::setPicture(Picture p) {
    picture_ = std::move(p);
    // A null picture leaves the size as it is. Sizes are kept in twips, so 100 pixels at 15 twips
    // each give 1500.
    if (autoSize_ && picture_) {
        const ScreenInfo s = Screen();
        width_ = static_cast<float>(picture_->image.width) * s.twipsPerPixelX;
        height_ = static_cast<float>(picture_->image.height) * s.twipsPerPixelY;
        changed(Prop::Geometry);
    }
    changed(Prop::Graphic);
}

int32_t PictureBox::scaleWidthPx() const {
    // The border takes 4 pixels off the total, and the result stops at 0: a bordered box 3 pixels
    // wide gives 0, not -1.
    return std::max(0, TwipsToPixelsX(width_) - (border_ ? 4 : 0));
}

int32_t PictureBox::scaleHeightPx() const {
    return std::max(0, TwipsToPixelsY(height_) - (border_ ? 4 : 0));
}

void PictureBox::copySettingsFrom(const Control& other) {
    Control::copySettingsFrom(other);
    // The picture itself is not among the settings copied here.
    if (const auto* o = dynamic_cast<const PictureBox*>(&other)) {
        autoSize_ = o->autoSize_;
        border_ = o->border_;
        backColor_ = o->backColor_;
    }
}

// ---- Timer ---------------------------------------------------------------------------

void Timer::setInterval(uint32_t ms) {
    // Limited before the comparison, so a second value above the maximum counts as no change.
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
    : Control(form, std::move(name)), pattern_(std::move(pat)) {
    // The list starts hidden and empty; the constructor does not read the folder, which first
    // happens in setPath(), setPattern() or refresh().
    visible_ = false;
}

void FileListBox::setPath(std::string folder) {
    path_ = std::move(folder);
    refresh();
}

void FileListBox::setPattern(std::string p) {
    pattern_ = std::move(p);
    refresh();
}

void FileListBox::refresh() {
    // The names are those found at this moment; files added later appear only after another
    // refresh. References obtained from list() do not outlive this assignment.
    names_ = ListFiles(path_, pattern_);
}

const std::string& FileListBox::list(int32_t i) const {
    return names_.at(static_cast<size_t>(i));
}

void DirListBox::setPath(std::string folder) {
    path_ = std::move(folder);
    dirs_.clear();
    // Entries are stored with the folder in front, and the separator is added only where it is
    // missing: both "C:\" and "C:" lead to "C:\DATA".
    const std::string prefix = (!path_.empty() && path_.back() == '\\') ? path_ : path_ + "\\";
    for (const std::string& name : ListDirs(path_)) dirs_.push_back(prefix + name);
}

const std::string& DirListBox::list(int32_t i) const {
    return dirs_.at(static_cast<size_t>(i));
}

// ---- Menu ----------------------------------------------------------------------------

Menu::Menu(Form& form, std::string name, std::string cap, Menu* parent)
    : Captioned(form, std::move(name)), parent_(parent) {
    caption_ = std::move(cap);
    // The parent must already exist, and its entries stand in the order in which they were
    // constructed. A null parent means the menu is in no other menu's list.
    if (parent_ != nullptr) parent_->items_.push_back(this);
}

void Menu::setChecked(bool on) {
    if (AssignChanged(checked_, on)) changed(Prop::Value);
}

}  // namespace tk
