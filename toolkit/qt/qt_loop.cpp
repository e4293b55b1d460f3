// The backend's lifetime and the message loop: the desktop link and the capability record
// made at the start, Qt's loop, and ending it.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/wayland/compositor_links.h"
#include "toolkit/x11/x11_desktop.h"
#include "toolkit/x11/x11_frame_probe.h"
#include "toolkit/x11/x11_session.h"
#include "toolkit/x11/xcb_util.h"

namespace tk::qt {

namespace {
// Hands every event of Qt's connection to `take` before Qt sees it; true from it drops the
// event (see QtBackend::takeWindowEvent).
class EventFilter final : public QAbstractNativeEventFilter {
  public:
    using Take = std::function<bool(xcb_generic_event_t*)>;
    explicit EventFilter(Take take) : take_(std::move(take)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        (void)result;
        if (message == nullptr || type != QByteArrayLiteral("xcb_generic_event_t")) return false;
        return take_(static_cast<xcb_generic_event_t*>(message));
    }

  private:
    Take take_;
};
}  // namespace

QtBackend::QtBackend() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        std::string why;
        desktop_ = x11::Desktop::open(nullptr, &why);
        auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11::SetSharedConnection(native != nullptr ? native->connection() : nullptr);
    }
    if (desktop_) {
        char* host = nullptr;
        int display = 0;
        int screen = 0;
        if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
        std::free(host);
        session_ = x11::ReadSession(x11::SharedConnection(), screen);
        caps_.keysReachSwitcher = !session_.xwayland;
        useCompositorLink();
        const DesktopLink::Offers o = desktop_->offers();
        caps_.foregroundWindow = o.foregroundWindow;
        caps_.giveForeground = true;  // without a window manager the layer focuses directly
        caps_.workArea = o.workArea;
        caps_.syntheticKeys = o.syntheticKeys;
        caps_.windowShape = o.windowShape;
        if (caps_.windowSource != Capabilities::WindowSource::SwayIpc &&
            caps_.windowSource != Capabilities::WindowSource::KWinScript) {
            caps_.windowSource = o.foregroundWindow ? Capabilities::WindowSource::WindowSystem
                                                    : Capabilities::WindowSource::None;
        }
        if (o.frameExtents) dialogFrame_ = x11::RequestDialogFrame(500);
        openLayerShell();
        exposeFilter_ = std::make_unique<EventFilter>(
            [this](xcb_generic_event_t* e) { return takeWindowEvent(e); });
        QCoreApplication::instance()->installNativeEventFilter(exposeFilter_.get());
        // The desktop's news (a window coming above the mascot, say) is handled when it
        // comes, not at the next tick, which may be seconds away.
        if (const int fd = desktop_->eventSocket(); fd >= 0) {
            desktopNews_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(desktopNews_.get(), &QSocketNotifier::activated, [this] {
                desktop_->pumpEvents();
                repaintUncovered();
            });
        }
    } else {
        // No X server to ask (the offscreen platform, say): no other windows, no keys; the
        // windows still take their outlines as masks.
        caps_.foregroundWindow = false;
        caps_.giveForeground = false;
        caps_.workArea = false;
        caps_.syntheticKeys = false;
        caps_.windowShape = true;
        caps_.windowSource = Capabilities::WindowSource::None;
    }
}

// On Xwayland the X side sees only the X windows, and a compositor that floats them may keep
// their places to itself: where the compositor tells where the focused window is, the desktop
// link asks it, and keeps the X link for the rest.
void QtBackend::useCompositorLink() {
    if (!session_.xwayland) return;
    std::string why;
    const char* sock = std::getenv("SWAYSOCK");
    if (sock != nullptr && *sock != '\0') {
        std::unique_ptr<DesktopLink> sway = wayland::OpenSwayLink(sock, 500, &why, desktop_);
        if (!sway) return;
        desktop_ = std::move(sway);
        caps_.windowSource = Capabilities::WindowSource::SwayIpc;
        return;
    }
    // KWin (Plasma): the link asks the session bus for it, and loads its script there.
    if (std::unique_ptr<DesktopLink> kwin = wayland::OpenKWinLink(500, &why, desktop_)) {
        desktop_ = std::move(kwin);
        caps_.windowSource = Capabilities::WindowSource::KWinScript;
    }
}

QtBackend::~QtBackend() {
    for (QTimer* t : timers_) t->stop();
    closeLayerShell();
    desktopNews_.reset();
    if (exposeFilter_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(exposeFilter_.get());
    if (desktop_) x11::SetSharedConnection(nullptr);
}

void QtBackend::doEvents() {
    if (quit_) return;
    QCoreApplication::processEvents();
    flushPresents();
}

void QtBackend::yieldDuringWork() {
    // A turn of Qt's loop costs about a microsecond even when nothing is waiting, as much as
    // scanning a row of a picture: a set of large pictures spent more time in the loop than
    // in its outlines. Running it every couple of milliseconds keeps the progress window and
    // the desktop just as alive.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWorkYield_ < std::chrono::milliseconds(2)) return;
    doEvents();
    lastWorkYield_ = std::chrono::steady_clock::now();
}

void QtBackend::run() {
    // The program may have ended before the loop started (at start-up, say).
    if (quit_) return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void QtBackend::quit() {
    quit_ = true;
    for (QTimer* t : timers_) t->stop();
    // A dialog open in a loop of its own goes first, so that its caller can see the end.
    for (const QPointer<QWidget>& m : modals_) {
        if (m) m->close();
    }
    // Qt's exit outside its own loop would make every later loop return at once; without a
    // running loop there is nothing to leave anyway, and run() sees the end by itself.
    if (running_) QCoreApplication::exit(0);
}

}  // namespace tk::qt
