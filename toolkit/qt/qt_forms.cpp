// Forms on Qt: one top-level widget per form, its geometry, visibility, outline and the
// presentation of its persistent image.
#include "toolkit/qt/qt_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <cstring>

#include "toolkit/layout_order.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/x11/x11_alpha.h"
#include "toolkit/x11/x11_screen_dpi.h"
#include "toolkit/x11/x11_session.h"
#include "toolkit/x11/x11_shape.h"
#include "toolkit/x11/xcb_util.h"

namespace tk::qt {

namespace {
FormPeer* peerOf(const Form& f) {
    return static_cast<FormPeer*>(f.peer.get());
}

// Before the window manager has framed a dialog, a frame of about this size is expected.
constexpr NonClient kDefaultDialogFrame{2, 24};
}  // namespace

FormWindow* QtBackend::windowOf(const Form& f) const {
    const FormPeer* p = peerOf(f);
    return p != nullptr ? p->window.data() : nullptr;
}

// A form's window and its controls' widgets are made when the form is first shown, or when
// something needs its native window (its handle, an outline, a menu it owns): a form that is
// loaded only to hold state (a quiet load's progress window, the pictures' holder) costs no
// window, no widgets and none of the code and data that drawing them pulls in. Until then the
// model holds every property and answers every query.
void QtBackend::attach(Form& f) {
    f.peer = std::make_unique<FormPeer>();
    forms_.insert(&f);
    (void)attachLayer(f);  // the mascot on a layer-shell surface: its widget is made at once
}

FormWindow* QtBackend::realise(Form& f) {
    FormPeer* peer = peerOf(f);
    if (peer == nullptr) return nullptr;
    if (peer->window) return peer->window.data();
    peer->window = new FormWindow(*this, f);
    FormWindow* w = peer->window.data();
    applyFormFlags(f);
    w->setWindowTitle(toQString(f.caption()));
    // The native window exists from now on: its id is the form's handle.
    (void)w->winId();
    if (desktop_) x11::Sync(x11::SharedConnection());
    if (!f.showInTaskbar()) markSkipTaskbar(f);
    if (unmanaged(f)) desktop_->keepAbove(static_cast<WindowHandle>(w->winId()));
    applyDecorations(f);
    if (f.allWorkspaces()) markAllWorkspaces(f);
    applyIcon(f);
    applyFormGeometry(f);
    // Declaration order: containers come before their children.
    for (Control* c : f.controls()) {
        if (c->peer != nullptr) realiseControl(*c);
    }
    return w;
}

// A fixed dialog asks for a title bar, a border and at most a close button, and for no
// function beyond moving and closing: nothing to resize, minimise or maximise.
void QtBackend::applyDecorations(Form& f) {
    if (!desktop_ || f.borderStyle() == BorderStyle::None) return;
    const FormWindow* w = windowOf(f);
    x11::SetMotifHints(x11::SharedConnection(), static_cast<xcb_window_t>(w->winId()),
                       x11::FixedDialogHints(f.closeButton()));
}

void QtBackend::applyFormFlags(Form& f) {
    FormWindow* w = windowOf(f);
    Qt::WindowFlags flags;
    if (f.borderStyle() == BorderStyle::None) {
        // The mascot: no frame, above other windows, and not a task of its own.
        flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        // On X it is override-redirect: it moves, resizes and changes its outline on every
        // frame, and a window manager would reframe and re-shape it each time. We stack it
        // ourselves (keepAbove) and it never takes the focus, so it is no task, no stop of
        // the window switcher, and the window the user works in stays the foreground.
        if (desktop_) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
        // Where a compositor honours alpha, a 32-bit visual lets the pixels outside the
        // outline be transparent themselves, for compositors that draw no SHAPE (sway).
        if (session_.compositing) w->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // A fixed dialog: a title and at most a close button. Without CustomizeWindowHint Qt
        // asks the window manager for every decoration, minimize and maximize included.
        flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                Qt::WindowTitleHint;
        if (f.closeButton()) flags |= Qt::WindowCloseButtonHint;
        if (f.topMost()) flags |= Qt::WindowStaysOnTopHint;
    }
    w->setWindowFlags(flags);
}

// Changing the flags makes a new native window: hand it the outline and the hints again.
void QtBackend::nativeWindowRemade(Form& f) {
    FormWindow* w = windowOf(f);
    (void)w->winId();
    if (desktop_) x11::Sync(x11::SharedConnection());
    FormPeer* peer = peerOf(f);
    if (peer->shape) {
        const std::vector<Rect> shape = *peer->shape;
        peer->shape.reset();
        (void)setWindowShape(f, shape);
    }
    if (!f.showInTaskbar()) markSkipTaskbar(f);
    if (unmanaged(f)) desktop_->keepAbove(static_cast<WindowHandle>(w->winId()));
    applyDecorations(f);
    if (f.allWorkspaces()) markAllWorkspaces(f);
}

// The border, task bar button or close button changed after the window was made.
void QtBackend::applyWindowKind(Form& f) {
    FormWindow* w = windowOf(f);
    const bool wasVisible = w->isVisible();
    unquiet(f);
    applyFormFlags(f);
    nativeWindowRemade(f);
    peerOf(f)->applied.reset();
    applyFormGeometry(f);
    if (wasVisible) showWindow(f);
}

void QtBackend::applyIcon(Form& f, bool showing) {
    FormWindow* w = windowOf(f);
    FormPeer* peer = peerOf(f);
    // Reading an icon loads Qt's image plugins: it waits until the window is first shown, and
    // an override-redirect window shows it to nobody.
    if (unmanaged(f)) return;
    if (!peer->mappedOnce && !showing) {
        peer->iconOwed = true;
        return;
    }
    peer->iconOwed = false;
    const QPixmap pm = toPixmap(f.icon());
    w->setWindowIcon(pm.isNull() ? QIcon() : QIcon(pm));
}

void QtBackend::applyFormGeometry(Form& f) {
    FormPeer* peer = peerOf(f);
    FormWindow* w = windowOf(f);
    if (unmanaged(f) && peer->mappedOnce) {
        // A tick sets the height, the width and the place one after the other: they reach
        // the server as one request, just before the frame that goes with them.
        peer->geometryQueued = true;
        queuePresent(f);
        return;
    }
    const NonClient nc = nonClient(f);
    peer->frameUsed = nc;
    const QRect want(TwipsToPixelsX(f.left()), TwipsToPixelsY(f.top()),
                     std::max(0, TwipsToPixelsX(f.width()) - nc.width),
                     std::max(0, TwipsToPixelsY(f.height()) - nc.height));
    if (peer->applied && *peer->applied == want) return;
    const bool resized = !peer->applied || peer->applied->size() != want.size();
    peer->applied = want;
    if (resized) {
        if (f.borderStyle() == BorderStyle::None) {
            w->resize(want.size());
        } else {
            w->setFixedSize(want.size());
        }
    }
    if (f.borderStyle() == BorderStyle::None || seenFrame(f)) {
        peer->placing = false;
        w->move(want.topLeft());
        return;
    }
    // Qt puts a window that has no frame yet with its inner area where the frame's corner
    // was asked for, a title bar too high: the inner area goes where the frame will leave it.
    const QPoint inset = dialogInset_.value_or(QPoint(nc.width / 2, nc.height - nc.width / 2));
    peer->placing = true;
    w->move(want.topLeft() + inset);
}

// The mascot's place and size, once it has been on the screen, go to the server directly:
// no window manager stands between, and Qt would send size hints nobody reads and ask
// for the window's frame (round trips) before every move. Qt learns the geometry from the
// server's answer, as it does for a move made by anyone else.
void QtBackend::sendUnmanagedGeometry(Form& f) {
    FormPeer* peer = peerOf(f);
    FormWindow* w = windowOf(f);
    peer->geometryQueued = false;
    const QRect want(TwipsToPixelsX(f.left()), TwipsToPixelsY(f.top()),
                     std::max(1, TwipsToPixelsX(f.width())),
                     std::max(1, TwipsToPixelsY(f.height())));
    if (peer->applied && *peer->applied == want) return;
    xcb_connection_t* c = x11::SharedConnection();
    if (c == nullptr) return;
    uint16_t mask = 0;
    std::vector<uint32_t> values;
    auto field = [&](bool changed, uint16_t bit, int32_t v) {
        if (!changed) return;
        mask |= bit;
        values.push_back(static_cast<uint32_t>(v));
    };
    const bool fresh = !peer->applied;
    field(fresh || peer->applied->x() != want.x(), XCB_CONFIG_WINDOW_X, want.x());
    field(fresh || peer->applied->y() != want.y(), XCB_CONFIG_WINDOW_Y, want.y());
    field(fresh || peer->applied->width() != want.width(), XCB_CONFIG_WINDOW_WIDTH, want.width());
    field(fresh || peer->applied->height() != want.height(), XCB_CONFIG_WINDOW_HEIGHT,
          want.height());
    // The part of the window that lay beyond the screen's edge was never drawn, and with
    // exposures off the server tells nothing of it when the window comes into view.
    if (peer->exposuresOff && !fresh) {
        const QScreen* s = QGuiApplication::primaryScreen();
        if (s == nullptr || !s->virtualGeometry().contains(*peer->applied)) peer->uploadOwed = true;
    }
    peer->applied = want;
    peer->flushOwed = true;
    // What the server exposes up to here is covered by the frame that follows.
    peer->shapeSequence =
        xcb_configure_window(c, static_cast<xcb_window_t>(w->winId()), mask, values.data())
            .sequence;
}

void QtBackend::applyVisible(Form& f) {
    FormWindow* w = windowOf(f);
    if (!f.visible()) {
        unquiet(f);
        w->hide();
        // The mascot is hidden while another picture set loads: the frames the server
        // keeps for it are of the old one.
        peerOf(f)->direct.dropFrames();
        return;
    }
    if (w->isVisible()) return;
    showWindow(f);
}

// Qt hears of the window's unmapping (and its next mapping) again.
void QtBackend::unquiet(Form& f) {
    FormPeer* peer = peerOf(f);
    if (peer == nullptr || !peer->exposuresOff) return;
    peer->direct.setQuiet(false);
    peer->exposuresOff = false;
}

bool QtBackend::unmanaged(const Form& f) const {
    const FormWindow* w = windowOf(f);
    return desktop_ != nullptr && w != nullptr &&
           w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void QtBackend::markSkipTaskbar(Form& f) {
    FormWindow* w = windowOf(f);
    // No window manager sees an override-redirect window: it is in no task bar anyway.
    if (desktop_ == nullptr || w == nullptr || unmanaged(f)) return;
    (void)desktop_->setSkipTaskbar(static_cast<WindowHandle>(w->winId()), w->isVisible());
}

void QtBackend::markAllWorkspaces(Form& f) {
    FormWindow* w = windowOf(f);
    // An override-redirect window stays on the screen whatever desktop is shown.
    if (desktop_ == nullptr || w == nullptr || unmanaged(f)) return;
    (void)desktop_->setOnAllDesktops(static_cast<WindowHandle>(w->winId()), w->isVisible());
}

void QtBackend::update(Form& f, Prop p) {
    FormWindow* w = windowOf(f);
    if (w == nullptr) {
        // Not made yet: the model keeps the change and making the window applies it. Only
        // showing the form needs the window now.
        if (p == Prop::Visible && f.visible() && realise(f) != nullptr) applyVisible(f);
        return;
    }
    if (onLayer(f)) {
        updateLayer(f, p);
        return;
    }
    switch (p) {
        case Prop::Geometry:
            applyFormGeometry(f);
            break;
        case Prop::Visible:
            applyVisible(f);
            break;
        case Prop::Caption:
            w->setWindowTitle(toQString(f.caption()));
            break;
        case Prop::Icon:
            applyIcon(f);
            break;
        case Prop::Canvas:
            // A form without a persistent image shows only its back colour.
            if (!f.autoRedraw()) {
                w->update();
                break;
            }
            queuePresent(f);
            break;
        case Prop::Style:
            applyWindowKind(f);
            break;
        default:
            break;
    }
}

void QtBackend::detach(Form& f) {
    FormPeer* peer = peerOf(f);
    if (unmanaged(f)) desktop_->keepAbove(0);
    forms_.erase(&f);
    presents_.erase(&f);
    shapeSends_.erase(&f);
    if (peer != nullptr && peer->window) {
        FormWindow* w = peer->window.data();
        unquiet(f);
        w->release();
        w->hide();
        // The form may be unloaded from inside one of its own window's events.
        w->deleteLater();
    }
    f.peer.reset();
}

WindowHandle QtBackend::windowHandle(const Form& f) {
    // Whoever asks for the handle means to use the window: it is made now.
    const FormWindow* w = realise(const_cast<Form&>(f));
    return w != nullptr ? static_cast<WindowHandle>(w->winId()) : 0;
}

// On X only the window manager's _NET_FRAME_EXTENTS say what frame a user sees: Qt would
// measure the window's parent where the property is missing, and a compositor's parent holds
// invisible shadow margins too (weston's), which would cut the dialog's inside short.
std::optional<QtBackend::SeenFrame> QtBackend::seenFrame(const Form& f) const {
    const FormWindow* w = windowOf(f);
    if (w == nullptr || !w->isVisible()) return std::nullopt;
    if (desktop_) {
        const std::optional<x11::FrameSides> e =
            x11::FrameExtents(x11::SharedConnection(), static_cast<uint32_t>(w->winId()));
        if (!e) return std::nullopt;
        return SeenFrame{{e->left + e->right, e->top + e->bottom}, QPoint(e->left, e->top)};
    }
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    if (outer == inner) return std::nullopt;
    return SeenFrame{{outer.width() - inner.width(), outer.height() - inner.height()},
                     inner.topLeft() - outer.topLeft()};
}

NonClient QtBackend::nonClient(const Form& f) {
    if (f.borderStyle() == BorderStyle::None) return {};
    if (const std::optional<SeenFrame> seen = seenFrame(f)) return seen->size;
    return dialogFrame_.value_or(kDefaultDialogFrame);
}

void QtBackend::learnFrame(Form& f) {
    if (f.borderStyle() == BorderStyle::None) return;
    FormWindow* w = windowOf(f);
    const std::optional<SeenFrame> found = seenFrame(f);
    if (!found) return;
    const NonClient seen = found->size;
    dialogFrame_ = seen;
    dialogInset_ = found->inset;
    FormPeer* placed = peerOf(f);
    if (placed->placing) {
        placed->placing = false;
        const QPoint corner = w->geometry().topLeft() - found->inset;
        if (placed->applied && corner != placed->applied->topLeft())
            w->move(placed->applied->topLeft());
    }
    // The inner size was worked out with a guessed frame: the outer size is the form's.
    FormPeer* peer = peerOf(f);
    if (peer->applied &&
        (peer->frameUsed.width != seen.width || peer->frameUsed.height != seen.height))
        applyFormGeometry(f);
}

bool QtBackend::setWindowShape(Form& f, const std::vector<Rect>& banded) {
    FormPeer* peer = peerOf(f);
    // Whether the server takes the outline is known only by sending it: the window is made.
    FormWindow* w = realise(f);
    if (peer == nullptr || w == nullptr) return false;
    if (peer->layer) return layerShape(f, banded);
    if (peer->geometryQueued) sendUnmanagedGeometry(f);  // the size first, as in the frame
    if (desktop_) {
        // The server gets exactly these rectangles; Qt knows nothing of the outline and so
        // paints and uploads the window in one piece. Sent on Qt's connection, the outline
        // reaches the server in order with the window's own requests and needs no round trip.
        if (!caps_.windowShape) return false;
        // The mascot's outline goes out with the frame that follows it (present flushes).
        const bool withFrame = unmanaged(f) && peer->mappedOnce;
        if (!x11::SetShape(x11::SharedConnection(), static_cast<uint32_t>(w->winId()), banded,
                           peer->shapeCheck, !withFrame))
            return false;
        peer->shapeSequence = peer->shapeCheck;
        if (withFrame) {
            peer->flushOwed = true;
            queuePresent(f);
        }
    } else {
        QRegion region;
        for (const Rect& r : banded) {
            if (r.right <= r.left || r.bottom <= r.top) return false;
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        if (region.isEmpty()) {
            // An empty mask would mean "no mask" to Qt; an empty outline hides everything.
            region = QRegion(-1, -1, 1, 1);
        }
        w->setMask(region);
    }
    peer->shape = banded;
    peer->shapeKey.reset();
    ++shapeSends_[&f];
    return true;
}

void QtBackend::setTopMost(Form& f) {
    FormWindow* w = realise(f);  // the form is shown
    if (w == nullptr) return;
    if (onLayer(f)) {
        showLayer(f);  // the overlay layer is above every window already
        return;
    }
    if (!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        unquiet(f);
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        nativeWindowRemade(f);
    }
    if (!w->isVisible()) {
        showWindow(f);
        return;
    }
    w->raise();
    // Qt would give an override-redirect window the input focus itself, past the window
    // manager: the mascot never takes it.
    if (!unmanaged(f)) w->activateWindow();
}

void QtBackend::readyDialogs() {
    if (!dialogSetup_) return;
    const std::function<void()> once = std::move(dialogSetup_);
    dialogSetup_ = nullptr;
    once();
}

void QtBackend::fitLabels(Form& f) {
    FormPeer* peer = peerOf(f);
    if (peer == nullptr || realise(f) == nullptr) return;
    peer->labelsFitted = true;
    for (Control* c : f.controls()) {
        const auto* cp = static_cast<const ControlPeer*>(c->peer.get());
        if (cp != nullptr && cp->fitOwed && cp->widget) applyStyle(*c, cp->widget.data());
    }
}

// Tab walks the controls as the form reads, not in the order they were made.
void QtBackend::applyTabOrder(Form& f) {
    QWidget* previous = nullptr;
    for (Control* c : LayoutOrder(f)) {
        QWidget* next = widgetOf(*c);
        if (next == nullptr || next->focusPolicy() == Qt::NoFocus) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

// The window manager activates a window it maps. Asking Qt as well would be worse than
// useless: Qt holds the request until the window is mapped and sends it then, which takes
// the foreground back from a window the program handed it to in the meantime.
void QtBackend::showWindow(Form& f) {
    FormWindow* w = windowOf(f);
    applyTabOrder(f);
    fitLabels(f);
    FormPeer* peer = peerOf(f);
    if (f.borderStyle() != BorderStyle::None) readyDialogs();
    if (peer->iconOwed) applyIcon(f, true);
    w->show();
    if (unmanaged(f) && peer->mappedOnce) {
        // Qt maps the window with the geometry it last knew, which is not the mascot's.
        peer->applied.reset();
        peer->geometryQueued = true;
    }
    peer->mappedOnce = true;
    if (!f.showInTaskbar()) markSkipTaskbar(f);
    applyDecorations(f);
    if (f.allWorkspaces()) markAllWorkspaces(f);
    queuePresent(f);
    if (f.borderStyle() != BorderStyle::None) {
        // The window manager frames the window some time after it is mapped, and Qt tells no
        // widget when the frame's size arrives: look again a few times.
        QPointer<FormWindow> guard = w;
        for (int ms : {30, 120, 400, 1000}) {
            QTimer::singleShot(ms, w, [this, guard] {
                if (guard && guard->form() != nullptr) learnFrame(*guard->form());
            });
        }
    }
}

void QtBackend::activate(Form& f) {
    FormWindow* w = windowOf(f);
    if (w == nullptr || !w->isVisible() || onLayer(f)) return;
    if (unmanaged(f)) {
        w->raise();  // the mascot never takes the foreground
        return;
    }
    w->raise();
    w->activateWindow();
    if (desktop_) (void)desktop_->activate(static_cast<WindowHandle>(w->winId()));
}

// ---- Presenting the persistent image --------------------------------------------------------

// A frame is drawn with several calls (clear, paint, paint ...): present it once they are done.
void QtBackend::queuePresent(Form& f) {
    FormPeer* peer = peerOf(f);
    // A form without its window yet presents when it is shown.
    if (peer == nullptr || !peer->window || peer->presentQueued) return;
    peer->presentQueued = true;
    // A timer's tick presents what it drew when it returns (see attach(Control&)): one
    // wake-up of the loop less per frame.
    if (ticking_ > 0) return;
    QPointer<FormWindow> w = peer->window;
    QTimer::singleShot(0, w.data(), [this, w] {
        if (w && w->form() != nullptr) present(*w->form());
    });
}

void QtBackend::flushPresents() {
    for (Form* f : forms_) {
        if (peerOf(*f)->presentQueued) present(*f);
    }
}

void QtBackend::present(Form& f) {
    FormPeer* peer = peerOf(f);
    FormWindow* w = windowOf(f);
    if (peer == nullptr || w == nullptr) return;
    if (peer->layer) {
        presentLayer(f);
        return;
    }
    peer->presentQueued = false;
    if (peer->geometryQueued) sendUnmanagedGeometry(f);
    const bool owed = peer->uploadOwed;
    peer->uploadOwed = false;
    const bool direct = presentDirectly(f);
    // Put directly, the frame is sent from the form's own image (or the server's copy of
    // it): no picture of it is kept here.
    const bool changed = direct ? f.image().takeNewFrame() : takeImage(f);
    if (changed) ++presents_[&f];
    // An unchanged image goes out again only when the server waits for the exposed part.
    if ((changed || owed) && w->isVisible()) {
        if (direct) {
            // Qt hears of a new size only when the server's answer comes in.
            const QSize size = peer->applied ? peer->applied->size() : w->size();
            putPresented(f, {0, 0, size.width(), size.height()});
        } else {
            w->update();
        }
        // The upload goes out after every outline request sent so far.
        peer->coveredSequence = peer->shapeSequence;
        peer->flushOwed = direct;
    }
    if (peer->flushOwed) {
        peer->flushOwed = false;
        peer->direct.flush();
    }
}

bool QtBackend::takeImage(Form& f) {
    FormPeer* peer = peerOf(f);
    // The same picture drawn again (the usual tick of a still frame) is not sent again.
    if (!f.image().takeNewFrame()) return false;
    const Image& img = f.image().image();
    const bool sameSize = peer->presented.width() == img.width &&
                          peer->presented.height() == img.height && !img.empty();
    const size_t bytes = img.pixels.size() * sizeof(Pixel);
    if (img.empty()) {
        peer->presented = QImage();
    } else {
        if (!sameSize) peer->presented = QImage(img.width, img.height, QImage::Format_RGB32);
        std::memcpy(peer->presented.bits(), img.pixels.data(), bytes);
    }
    return true;
}

// The mascot on X: a frame costs one image request of ours instead of Qt's paint into its
// backing store, the store's upload and the waits and wake-ups that come with them.
bool QtBackend::presentDirectly(Form& f) {
    FormPeer* peer = peerOf(f);
    FormWindow* w = windowOf(f);
    if (desktop_ == nullptr || f.borderStyle() != BorderStyle::None || !f.autoRedraw())
        return false;
    // A new native window (made when the flags change) is asked about afresh.
    if (!peer->direct.prepare(static_cast<uint32_t>(w->winId()))) return false;
    if (!w->paintsDirectly()) w->paintDirectly();
    // Kept on top and repainted by us when something above it goes, the mascot needs no
    // exposures, and its size and place are ours (X11ImagePut::setQuiet).
    // Qt's map request has gone out by then, so Qt still hears of the mapping.
    if (unmanaged(f) && !peer->exposuresOff && desktop_->keepsAbove() && peer->mappedOnce &&
        w->isVisible()) {
        peer->direct.setQuiet(true);
        peer->exposuresOff = true;
    }
    return true;
}

// The part `area` of the window as last presented, the back colour beyond the picture. When
// no present is queued, the form's image is the frame last taken.
void QtBackend::putPresented(Form& f, Rect area) {
    FormPeer* peer = peerOf(f);
    // The pixels are read only when the server does not keep the frame yet: a frame drawn
    // again from its picture is then never made in memory (Framebuffer::image).
    const Framebuffer& fb = f.image();
    const bool blank = fb.width() <= 0 || fb.height() <= 0;
    const int32_t iw = blank ? 0 : fb.width();
    const int32_t ih = blank ? 0 : fb.height();
    if (peer->direct.alpha()) {
        // Every pixel carries its alpha: the whole window, transparent outside the outline.
        // The words depend on the window's size and outline too, and are kept by all of it:
        // a repeating animation composes and uploads each of its pictures once.
        // The size the server was last told: Qt hears nothing of the mascot's resizes once
        // it is quiet, and its own idea of the size may be a frame behind.
        const QSize size = peer->applied ? peer->applied->size() : windowOf(f)->size();
        const int32_t ww = size.width();
        const int32_t wh = size.height();
        // The outline's key is worked out once per outline, and only here.
        if (peer->shape && !peer->shapeKey) peer->shapeKey = x11::OutlineKey(*peer->shape);
        const uint64_t key = x11::AlphaFrameKey(
            fb.frameKey(), f.backColor(), peer->shape ? peer->shapeKey : std::nullopt, ww, wh);
        if (!peer->direct.showKept(key, ww, wh, area)) {
            const Image& img = fb.image();
            x11::ComposeAlpha(iw > 0 ? img.pixels.data() : nullptr, iw, ih, f.backColor(),
                              peer->shape ? &*peer->shape : nullptr, ww, wh, peer->alphaPixels);
            (void)peer->direct.showFrame(key, peer->alphaPixels.data(), ww, wh, area);
        }
        peer->direct.flush();
        return;
    }
    if (iw > 0 && ih > 0 && !peer->direct.showKept(fb.frameKey(), iw, ih, area)) {
        (void)peer->direct.showFrame(fb.frameKey(), fb.image().pixels.data(), iw, ih, area);
    }
    // Beyond the picture: the strip to its right and the strip below it.
    if (area.right > iw) {
        (void)peer->direct.fill(f.backColor(), {std::max(area.left, iw), area.top, area.right,
                                                std::min(area.bottom, ih)});
    }
    if (area.bottom > ih) {
        (void)peer->direct.fill(f.backColor(),
                                {area.left, std::max(area.top, ih), area.right, area.bottom});
    }
}

// The server asks for part of a window that Qt no longer paints. A present already queued
// puts the whole picture, and the newest one.
void QtBackend::exposed(Form& f, Rect area) {
    FormPeer* peer = peerOf(f);
    if (peer == nullptr) return;
    if (peer->presentQueued) {
        peer->uploadOwed = true;
        return;
    }
    putPresented(f, area);
    peer->direct.flush();
}

// The server exposes the newly covered part of the mascot whenever its outline grows, which
// is on almost every frame of an animation; Qt would answer each exposure with an upload of
// its own beside the frame's. An exposure made before the frame's full upload was requested
// is answered by that upload.
bool QtBackend::exposureCovered(uint32_t window, uint32_t sequence) {
    Form* f = formOf(window);
    if (f == nullptr || f->borderStyle() != BorderStyle::None) return false;
    FormPeer* peer = peerOf(*f);
    FormWindow* w = windowOf(*f);
    if (peer == nullptr || w == nullptr || !w->isVisible() || !w->testAttribute(Qt::WA_Mapped))
        return false;
    if (peer->coveredSequence && x11::sentNoLater(sequence, *peer->coveredSequence)) return true;
    if (peer->presentQueued && peer->shapeSequence &&
        x11::sentNoLater(sequence, *peer->shapeSequence)) {
        peer->uploadOwed = true;
        return true;
    }
    return false;
}

// The mascot's own events, before Qt sees them. Once it has been on the screen its place and
// size are the program's alone (sendUnmanagedGeometry): Qt is not told of them, since on
// every change it would ask the server for the window's frame, four round trips, and an
// override-redirect window has none. What the server exposes of it is answered here, as
// Qt, not knowing the size, would cut the exposure to the size it knows.
bool QtBackend::takeWindowEvent(void* event) {
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    switch (e->response_type & 0x7F) {
        case XCB_EXPOSE: {
            const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
            if (exposureCovered(x->window, e->full_sequence)) return true;
            Form* f = formOf(x->window);
            if (f == nullptr || !unmanaged(*f) || !peerOf(*f)->mappedOnce || !presentDirectly(*f))
                return false;
            exposed(*f, {x->x, x->y, x->x + x->width, x->y + x->height});
            return true;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (c->event != c->window) return false;
            const Form* f = formOf(c->window);
            return f != nullptr && unmanaged(*f) && peerOf(*f)->mappedOnce;
        }
        default:
            return false;
    }
}

void QtBackend::repaintUncovered() {
    if (!desktop_ || !desktop_->takeUncovered()) return;
    for (Form* f : forms_) {
        FormPeer* peer = peerOf(*f);
        if (!peer->exposuresOff) continue;
        peer->uploadOwed = true;
        queuePresent(*f);
    }
}

uint64_t QtBackend::presents(const Form& f) const {
    auto it = presents_.find(&f);
    return it == presents_.end() ? 0 : it->second;
}

uint64_t QtBackend::shapeSends(const Form& f) const {
    auto it = shapeSends_.find(&f);
    return it == shapeSends_.end() ? 0 : it->second;
}

// ---- The form's window: painting and the user's actions ---------------------------------

FormWindow::FormWindow(QtBackend& backend, Form& form) : backend_(backend), form_(&form) {
    // The whole window is painted every time; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FormWindow::paintDirectly() {
    direct_ = true;
    setAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine* FormWindow::paintEngine() const {
    return direct_ ? nullptr : QWidget::paintEngine();
}

void FormWindow::paintEvent(QPaintEvent* e) {
    if (form_ == nullptr) return;
    // A grab renders into a picture of its own, through a painter; only the screen is ours.
    if (direct_ && redirected(nullptr) == nullptr && sharedPainter() == nullptr) {
        const QRect r = e->region().boundingRect();
        backend_.exposed(*form_, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        return;
    }
    auto* peer = static_cast<FormPeer*>(form_->peer.get());
    QPainter painter(this);
    // Put directly, the window keeps no picture of its own: a grab reads the form's image.
    QImage view;
    if (direct_ && !form_->image().image().empty()) {
        const Image& fb = form_->image().image();
        view = QImage(reinterpret_cast<const uchar*>(fb.pixels.data()), fb.width, fb.height,
                      static_cast<qsizetype>(fb.width) * 4, QImage::Format_RGB32);
    }
    const QImage* img = !view.isNull()                                   ? &view
                        : (peer != nullptr && !peer->presented.isNull()) ? &peer->presented
                                                                         : nullptr;
    QRegion rest(rect());
    if (img != nullptr) {
        // One upload of the whole image, not clipped to the outline: the window's shape
        // already cuts it, and a clipped paint costs one upload per rectangle.
        painter.drawImage(QPoint(0, 0), *img);
        rest -= QRect(QPoint(0, 0), img->size());
    }
    if (!rest.isEmpty()) {
        painter.setClipRegion(rest);
        painter.fillRect(rect(), toQColor(form_->backColor()));
    }
}

void FormWindow::mousePressEvent(QMouseEvent* e) {
    if (form_ == nullptr) return;
    MouseButton b;
    switch (e->button()) {
        case Qt::LeftButton:
            b = MouseButton::Left;
            break;
        case Qt::RightButton:
            b = MouseButton::Right;
            break;
        case Qt::MiddleButton:
            b = MouseButton::Middle;
            break;
        default:
            return;
    }
    int32_t shift = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) shift |= 1;
    if (m & Qt::ControlModifier) shift |= 2;
    if (m & Qt::AltModifier) shift |= 4;
    const QPointF pos = e->position();
    const float x = static_cast<float>(pos.x()) * backend_.twipsPerPixelX();
    const float y = static_cast<float>(pos.y()) * backend_.twipsPerPixelY();
    input::mouseDown(*form_, b, shift, x, y);
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The window stays: the program decides, and unloading the form takes it away.
    e->ignore();
    if (form_ != nullptr) input::closeRequested(*form_);
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // Nobody but the program moves an override-redirect window, and the answers to its
    // own moves may come in after later ones were sent.
    if (form_ == nullptr || backend_.unmanaged(*form_)) return;
    auto* peer = static_cast<FormPeer*>(form_->peer.get());
    const bool placing = peer != nullptr && peer->placing;
    backend_.learnFrame(*form_);
    // Still on its way to where the program put it: not a move of the user's.
    if (peer == nullptr || !isVisible() || placing) return;
    const QPoint at = frameGeometry().topLeft();
    // Only moves made by someone else (the user, the window manager) are news to the model.
    if (peer->applied && peer->applied->topLeft() == at) return;
    if (peer->applied) peer->applied->moveTopLeft(at);
    input::formMoved(*form_, static_cast<float>(at.x()) * backend_.twipsPerPixelX(),
                     static_cast<float>(at.y()) * backend_.twipsPerPixelY());
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (form_ != nullptr) backend_.learnFrame(*form_);
}

void FormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (form_ != nullptr) backend_.learnFrame(*form_);
}

// A fixed dialog has no minimise button; a window manager that offers minimising all the
// same would hide it where the program cannot reach it: it comes back at once.
void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || form_ == nullptr) return;
    if (form_->borderStyle() == BorderStyle::None || !windowState().testFlag(Qt::WindowMinimized))
        return;
    QPointer<FormWindow> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self) self->setWindowState(self->windowState() & ~Qt::WindowMinimized);
    });
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
    if (form_ != nullptr && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        for (Control* c : form_->controls()) {
            if (c->kind() != ControlKind::CommandButton) continue;
            auto* b = static_cast<CommandButton*>(c);
            if (b->isDefault() && b->shown() && b->enabled()) {
                input::buttonClicked(*b);
                return;
            }
        }
    }
    QWidget::keyPressEvent(e);
}

}  // namespace tk::qt
