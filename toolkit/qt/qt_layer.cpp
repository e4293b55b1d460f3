// The mascot on a layer-shell surface (toolkit/wayland/layer_shell.*) while Qt and the dialogs
// stay on Xwayland: the choice made at start, the Wayland connection in Qt's event loop, and
// the borderless form's geometry, outline, frames and presses carried to and from the surface.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_forms.h"
#include "toolkit/wayland/layer_shell.h"
#include "toolkit/x11/x11_alpha.h"

namespace tk::qt {

namespace {
FormPeer* peerOf(const Form& f) {
    return static_cast<FormPeer*>(f.peer.get());
}

const char* envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : fallback;
}

// The frame's key: the picture's own key, the window's size, its back colour and its outline,
// all of which the composed pixels depend on.
uint64_t frameKeyOf(const Form& f, int32_t w, int32_t h, const std::vector<Rect>* outline) {
    uint64_t k = 1469598103934665603ull;
    auto mix = [&k](uint64_t v) {
        k ^= v;
        k *= 1099511628211ull;
    };
    mix(f.image().frameKey());
    mix(static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32 | static_cast<uint32_t>(h));
    mix(f.backColor());
    if (outline == nullptr) {
        mix(~0ull);
        return k;
    }
    mix(outline->size());
    for (const Rect& r : *outline) {
        mix(static_cast<uint64_t>(static_cast<uint32_t>(r.left)) << 32 |
            static_cast<uint32_t>(r.top));
        mix(static_cast<uint64_t>(static_cast<uint32_t>(r.right)) << 32 |
            static_cast<uint32_t>(r.bottom));
    }
    return k;
}

MouseButton toolkitButton(wayland::LayerWindow::Button b) {
    switch (b) {
        case wayland::LayerWindow::Button::Right:
            return MouseButton::Right;
        case wayland::LayerWindow::Button::Middle:
            return MouseButton::Middle;
        case wayland::LayerWindow::Button::Left:
            break;
    }
    return MouseButton::Left;
}
}  // namespace

// On Xwayland the compositor takes the X window's whole box for input, so a click on a
// transparent pixel never reaches the window below; where the compositor offers the layer
// shell and says where the focused window is (sway), the mascot is a surface of our own
// instead. PAKILO_MASCOT_WINDOW=layer-shell or x11 overrides the choice.
void QtBackend::openLayerShell() {
    if (!desktop_) return;
    const char* asked = envOr("PAKILO_MASCOT_WINDOW", "");
    const std::optional<wayland::MascotWindowKind> override = wayland::MascotWindowOverride(asked);
    if (*asked != '\0' && !override) {
        std::fprintf(stderr, "PAKILO: PAKILO_MASCOT_WINDOW=%s is neither layer-shell nor x11\n",
                     asked);
    }
    if (override == wayland::MascotWindowKind::X11) return;
    wayland::MascotWindowOffer offer;
    offer.windowSource = caps_.windowSource == Capabilities::WindowSource::SwayIpc;
    std::unique_ptr<wayland::LayerShell> shell;
    std::string why = "WAYLAND_DISPLAY is not set";
    if (*envOr("WAYLAND_DISPLAY", "") != '\0' && (session_.xwayland || override)) {
        shell = wayland::LayerShell::open(nullptr, 1000, &why);
        offer.waylandDisplay = shell != nullptr;
        offer.layerShell = shell != nullptr && shell->offersLayerShell();
        if (shell != nullptr && !offer.layerShell) why = "the compositor offers no layer shell";
    }
    if (wayland::ChooseMascotWindow(offer, override) != wayland::MascotWindowKind::LayerSurface) {
        if (override) std::fprintf(stderr, "PAKILO: no layer-shell window: %s\n", why.c_str());
        return;
    }
    layerShell_ = std::move(shell);
    caps_.mascotWindow = Capabilities::MascotWindow::LayerShell;

    // What the compositor sends is read when it comes; what we asked for goes out before the
    // loop waits again, and when the socket was full, as soon as it can take more.
    layerRead_ = std::make_unique<QSocketNotifier>(layerShell_->fd(), QSocketNotifier::Read);
    QObject::connect(layerRead_.get(), &QSocketNotifier::activated, [this] {
        layerShell_->readEvents();
        afterLayerEvents();
    });
    layerWrite_ = std::make_unique<QSocketNotifier>(layerShell_->fd(), QSocketNotifier::Write);
    layerWrite_->setEnabled(false);
    QObject::connect(layerWrite_.get(), &QSocketNotifier::activated, [this] {
        if (layerShell_->dispatchAndFlush()) layerWrite_->setEnabled(false);
    });
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        layerBlock_ = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] {
            flushLayer();
            afterLayerEvents();
        });
    }
}

void QtBackend::closeLayerShell() {
    if (!layerShell_) return;
    QObject::disconnect(layerBlock_);
    layerRead_.reset();
    layerWrite_.reset();
    for (Form* f : forms_) peerOf(*f)->layer.reset();
    (void)layerShell_->dispatchAndFlush();
    layerShell_.reset();
}

void QtBackend::flushLayer() {
    if (layerShell_ && !layerShell_->dispatchAndFlush() && layerWrite_)
        layerWrite_->setEnabled(true);
}

// After the handlers ran: the presses go to the program from the loop, outside any handler,
// since a press may open the menu's own loop; a surface the compositor took away is made
// again.
void QtBackend::afterLayerEvents() {
    if (layerShell_->broken()) {
        if (layerRead_ && layerRead_->isEnabled()) {
            std::fprintf(stderr, "PAKILO: the Wayland connection broke: %s\n",
                         layerShell_->error().c_str());
            layerRead_->setEnabled(false);
        }
        return;
    }
    for (Form* f : forms_) {
        FormPeer* peer = peerOf(*f);
        if (!peer->layer) continue;
        if (peer->layer->wantsCommit()) queuePresent(*f);
        for (const wayland::LayerWindow::Press& p : peer->layer->takePresses()) {
            QPointer<FormWindow> guard = peer->window;
            const Rect r = peer->layer->place();
            const LayerPress press{QPoint(r.left + p.x, r.top + p.y),
                                   QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)};
            QTimer::singleShot(0, guard.data(), [this, guard, p, press] {
                if (!guard || guard->form() == nullptr) return;
                const std::optional<LayerPress> outer = layerPress_;
                layerPress_ = press;
                input::mouseDown(*guard->form(), toolkitButton(p.button), 0,
                                 static_cast<float>(p.x) * twipsPerPixelX(),
                                 static_cast<float>(p.y) * twipsPerPixelY());
                layerPress_ = outer;
            });
        }
    }
}

bool QtBackend::onLayer(const Form& f) const {
    const FormPeer* peer = peerOf(f);
    return peer != nullptr && peer->layer != nullptr;
}

bool QtBackend::attachLayer(Form& f) {
    if (!layerShell_ || f.borderStyle() != BorderStyle::None) return false;
    FormPeer* peer = peerOf(f);
    peer->layer = layerShell_->makeWindow("pakilo");
    if (!peer->layer) return false;
    // The widget is made at once and stays, never shown: the menu's and the folder picker's
    // parent, and the guard of the presses the surface reports.
    peer->window = new FormWindow(*this, f);
    peer->window->setWindowTitle(toQString(f.caption()));
    return true;
}

void QtBackend::updateLayer(Form& f, Prop p) {
    FormPeer* peer = peerOf(f);
    switch (p) {
        case Prop::Visible:
            peer->layer->setVisible(f.visible());
            if (!f.visible()) {
                // Hidden while another picture set loads: the frames kept are of the old one.
                peer->layer->dropFrames();
                peer->layer->commit();
                flushLayer();
                break;
            }
            queuePresent(f);
            break;
        case Prop::Caption:
            peer->window->setWindowTitle(toQString(f.caption()));
            break;
        case Prop::Geometry:
        case Prop::Canvas:
            queuePresent(f);
            break;
        default:
            break;
    }
}

bool QtBackend::layerShape(Form& f, const std::vector<Rect>& banded) {
    for (const Rect& r : banded) {
        if (r.right <= r.left || r.bottom <= r.top) return false;
    }
    FormPeer* peer = peerOf(f);
    peer->shape = banded;
    peer->shapeKey.reset();
    peer->layer->setOutline(&banded);
    ++shapeSends_[&f];
    queuePresent(f);
    return true;
}

void QtBackend::showLayer(Form& f) {
    peerOf(f)->layer->setVisible(true);
    queuePresent(f);
}

// One commit per changed frame: the place (margins), the size, the outline (input region)
// and the frame go together, so the compositor never shows one without the others.
void QtBackend::presentLayer(Form& f) {
    FormPeer* peer = peerOf(f);
    peer->presentQueued = false;
    wayland::LayerWindow& lw = *peer->layer;
    const int32_t x = TwipsToPixelsX(f.left());
    const int32_t y = TwipsToPixelsY(f.top());
    const int32_t w = std::max(1, TwipsToPixelsX(f.width()));
    const int32_t h = std::max(1, TwipsToPixelsY(f.height()));
    lw.setPlace({x, y, x + w, y + h});
    if (f.image().takeNewFrame()) ++presents_[&f];
    if (lw.visible()) {
        const std::vector<Rect>* outline = peer->shape ? &*peer->shape : nullptr;
        lw.showFrame(frameKeyOf(f, w, h, outline), w, h, [&](uint32_t* pixels) {
            const Image& img = f.image().image();
            const bool any = f.autoRedraw() && !img.empty();
            x11::ComposeAlpha(any ? img.pixels.data() : nullptr, any ? img.width : 0,
                              any ? img.height : 0, f.backColor(), outline, w, h,
                              peer->alphaPixels);
            std::memcpy(pixels, peer->alphaPixels.data(), peer->alphaPixels.size() * 4);
        });
    }
    lw.commit();
    flushLayer();
}

// The compositor stacks unmanaged Xwayland windows, the menu among them, below every layer
// surface: a menu opened at the pointer would be half hidden under the mascot, and its items
// there out of reach. It opens at the pointer's height beside the mascot, on the right where
// it fits, else on the left.
QPoint QtBackend::menuPoint(QSize menu) const {
    if (!layerPress_) return QCursor::pos();
    const QRect m = layerPress_->mascot;
    const QScreen* s = QGuiApplication::screenAt(layerPress_->at);
    if (s == nullptr) s = QGuiApplication::primaryScreen();
    const QRect screen = s != nullptr ? s->geometry() : QRect();
    int x = m.left() + m.width();
    if (!screen.isEmpty() && x + menu.width() > screen.left() + screen.width())
        x = m.left() - menu.width();
    return {x, layerPress_->at.y()};
}

}  // namespace tk::qt
