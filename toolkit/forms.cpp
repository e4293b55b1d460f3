// Forms and the common part of controls: state, geometry, and telling the backend.
#include <algorithm>
#include <cmath>

#include "toolkit/toolkit.h"

namespace tk {

namespace {
// Looked up on each call, so an application must be current even for the unit conversions, which
// need no form.
Backend& backend() {
    return Application::current().backend();
}
}  // namespace

// ---- Control -------------------------------------------------------------------------

Control::Control(Form& form, std::string name, int16_t index, Control* container)
    : form_(form), name_(std::move(name)), index_(index), container_(container) {
    // The form stores the bare pointer and does not own the control. It must outlive the control,
    // whose destructor calls back to take the pointer out.
    form_.registerControl(this);
}

Control::~Control() {
    form_.unregisterControl(this);
}

void Control::changed(Prop p) {
    // Until the form is attached, setters only store their values and the backend hears nothing.
    if (form_.attached_) backend().update(*this, p);
}

// Copies the fields without telling the backend, and leaves visible_ as it is.
void Control::copySettingsFrom(const Control& other) {
    left_ = other.left_;
    top_ = other.top_;
    width_ = other.width_;
    height_ = other.height_;
    enabled_ = other.enabled_;
}

// The geometry setters report even when the values are the same, unlike setVisible and setEnabled.
void Control::move(float left, float top) {
    left_ = left;
    top_ = top;
    changed(Prop::Geometry);
}

void Control::move(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Prop::Geometry);
}

void Control::setWidth(float w) {
    width_ = w;
    changed(Prop::Geometry);
}

void Control::setHeight(float h) {
    height_ = h;
    changed(Prop::Geometry);
}

void Control::setVisible(bool v) {
    if (AssignChanged(visible_, v)) changed(Prop::Visible);
}

void Control::setEnabled(bool e) {
    if (AssignChanged(enabled_, e)) changed(Prop::Enabled);
}

// One hidden container anywhere up the chain hides the control. The form's own visibility is not
// consulted.
bool Control::shown() const {
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->visible_) return false;
    }
    return true;
}

void attachLate(Control& c) {
    if (c.form().attached_) backend().attach(c);
}

void detachEarly(Control& c) {
    if (c.form().attached_) backend().detach(c);
}

// ---- Form ----------------------------------------------------------------------------

Form::Form(std::string name) : name_(std::move(name)) {
    // Counting starts at 1, so no form has serial 0.
    static uint64_t serials = 0;
    serial_ = ++serials;
}

Form::~Form() = default;

void Form::registerControl(Control* c) {
    controls_.push_back(c);
}

void Form::unregisterControl(Control* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void Form::changed(Prop p) {
    if (attached_) backend().update(*this, p);
}

void Form::setCaption(std::string c) {
    caption_ = std::move(c);
    changed(Prop::Caption);
}

void Form::setBackColor(Pixel c) {
    // The pixels already in image_ stay; the new colour fills them at the next cls or change of
    // image size.
    if (AssignChanged(backColor_, c)) changed(Prop::Canvas);
}

void Form::setBorderStyle(BorderStyle b) {
    if (AssignChanged(borderStyle_, b)) changed(Prop::Style);
}

void Form::setShowInTaskbar(bool on) {
    if (AssignChanged(showInTaskbar_, on)) changed(Prop::Style);
}

void Form::setCloseButton(bool on) {
    if (AssignChanged(closeButton_, on)) changed(Prop::Style);
}

void Form::setAllWorkspaces(bool on) {
    if (AssignChanged(allWorkspaces_, on)) changed(Prop::Style);
}

// The image covers the client area: at 15 twips per pixel a width of 6000 is 400 pixels, and a
// frame of 6 leaves 394. It is cleared only when this size changes, so any other call keeps what
// was drawn. max stops a form smaller than its frame from giving a negative size.
void Form::geometryChanged() {
    if (autoRedraw_) {
        const NonClient nc = attached_ ? backend().nonClient(*this) : NonClient{};
        const int32_t w = std::max(0, TwipsToPixelsX(width_) - nc.width);
        const int32_t h = std::max(0, TwipsToPixelsY(height_) - nc.height);
        if (w != image_.width() || h != image_.height()) {
            image_.resize(w, h);
            image_.clear(backColor_);
        }
    }
    changed(Prop::Geometry);
}

void Form::move(float left, float top) {
    left_ = left;
    top_ = top;
    // A change of position cannot alter the image size, so geometryChanged is not needed.
    changed(Prop::Geometry);
}

void Form::move(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    geometryChanged();
}

void Form::setLeft(float v) {
    move(v, top_);
}
void Form::setTop(float v) {
    move(left_, v);
}

void Form::setWidth(float v) {
    if (v == width_) return;
    width_ = v;
    geometryChanged();
}

void Form::setHeight(float v) {
    if (v == height_) return;
    height_ = v;
    geometryChanged();
}

float Form::scaleWidth() const {
    const NonClient nc = attached_ ? backend().nonClient(*this) : NonClient{};
    // The frame is measured in pixels and converted back to twips: 6 pixels at 15 each take 90
    // from 6000, leaving 5910.
    return width_ - static_cast<float>(nc.width) * backend().twipsPerPixelX();
}

float Form::scaleHeight() const {
    const NonClient nc = attached_ ? backend().nonClient(*this) : NonClient{};
    return height_ - static_cast<float>(nc.height) * backend().twipsPerPixelY();
}

// Stores the client size as the form's size with no frame added. The backend is not told and the
// image is not resized here.
void Form::setDesignClientSize(float width, float height) {
    designClient_ = std::make_pair(width, height);
    width_ = width;
    height_ = height;
}

void Form::show() {
    // Centring happens on the first show only, so a form moved since then keeps its place. On a
    // screen 28800 twips wide, a form of 6000 gets left 11400. Geometry is sent before Visible, so
    // the position is known when the form appears.
    if (!shownOnce_ && centerOnShow_) {
        const ScreenInfo s = Screen();
        left_ = (s.width - width_) / 2;
        top_ = (s.height - height_) / 2;
        changed(Prop::Geometry);
    }
    shownOnce_ = true;
    if (!visible_) {
        visible_ = true;
        changed(Prop::Visible);
    }
}

void Form::hide() {
    if (!visible_) return;
    visible_ = false;
    changed(Prop::Visible);
}

void Form::setFocus() {
    // A request made before the form is attached is dropped, not kept for later.
    if (attached_) backend().activate(*this);
}

WindowHandle Form::hWnd() const {
    return attached_ ? backend().windowHandle(*this) : 0;
}

void Form::setIcon(Picture p) {
    icon_ = std::move(p);
    changed(Prop::Icon);
}

void Form::setAutoRedraw(bool on) {
    if (autoRedraw_ == on) return;
    autoRedraw_ = on;
    // Brings the image to the current size, since changes of size while redraw was off did not
    // reach it. Turning redraw off leaves the image as it is.
    if (on) geometryChanged();
}

void Form::cls() {
    image_.clear(backColor_);
    changed(Prop::Canvas);
}

void Form::paintPicture(const Picture& p, float x, float y) {
    if (!p) return;
    const int32_t px = TwipsToPixelsX(x);
    const int32_t py = TwipsToPixelsY(y);
    // The picture's pixels never change, and its serial names them.
    std::shared_ptr<const Image> pixels(p, &p->image);
    // No clip draws the whole picture, whereas a clip with no rectangles draws nothing; the last
    // argument tells the two apart.
    if (clip_) {
        image_.draw(std::move(pixels), p->serial, px, py, *clip_, true);
    } else {
        image_.draw(std::move(pixels), p->serial, px, py, {}, false);
    }
    changed(Prop::Canvas);
}

void Form::selectClip(std::optional<std::vector<Rect>> banded) {
    clip_ = std::move(banded);
}

bool Form::setWindowRgn(const std::vector<Rect>& banded) {
    // Re-applying the outline the window already has costs nothing, not even a copy.
    if (shape_ && *shape_ == banded) return true;
    // When the backend refuses, shape_ keeps its old value, so the same outline will be tried
    // again on the next call.
    if (attached_ && !backend().setWindowShape(*this, banded)) return false;
    shape_ = banded;
    return true;
}

void Form::setTopMost() {
    // With both flags set, a later show neither centres the form nor reports Visible again.
    topMost_ = true;
    visible_ = true;
    shownOnce_ = true;
    if (attached_) backend().setTopMost(*this);
}

// ---- Units ---------------------------------------------------------------------------

namespace {
int32_t twipsToPixels(double twips, float tpp) {
    // Both values are rounded to whole numbers, then the quotient is cut towards zero: 6008 / 15
    // gives 400, and -20 / 15 gives -1.
    const double a = std::nearbyint(twips);
    const double b = std::nearbyint(static_cast<double>(tpp));
    // A zero divisor or a twips value that is infinite or not a number gives 0.
    if (b == 0 || !std::isfinite(a)) return 0;
    const double q = std::trunc(a / b);
    // The clamp comes before the cast, because converting a double outside the int32_t range is
    // undefined.
    return static_cast<int32_t>(std::clamp(q, -2147483648.0, 2147483647.0));
}
}  // namespace

int32_t TwipsToPixelsX(double twips) {
    return twipsToPixels(twips, backend().twipsPerPixelX());
}
int32_t TwipsToPixelsY(double twips) {
    return twipsToPixels(twips, backend().twipsPerPixelY());
}

ScreenInfo Screen() {
    Backend& b = backend();
    const float tx = b.twipsPerPixelX();
    const float ty = b.twipsPerPixelY();
    // Sizes are returned in twips: 1920 pixels at 15 twips each give 28800.
    return {tx, ty, static_cast<float>(b.screenWidthPx()) * tx,
            static_cast<float>(b.screenHeightPx()) * ty};
}

}  // namespace tk
