// The Linux backend's desktop side: the screen, the program's own files, the foreground
// window and keys through the X11 layer, the modal dialogs and the message loop.
#include "toolkit/qt/qt_backend.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "toolkit/paths.h"
#include "toolkit/qt/qt_form_window.h"
#include "toolkit/x11/x11_desktop.h"
#include "toolkit/x11/x11_frame_probe.h"
#include "toolkit/x11/xcb_util.h"

namespace tk::qt {

namespace {
QScreen* screen() {
    return QGuiApplication::primaryScreen();
}

// Keeps a modal dialog in the list of those open while it runs.
class ModalScope {
  public:
    ModalScope(std::vector<QPointer<QWidget>>& list, QWidget* w) : list_(list) {
        list_.emplace_back(w);
    }
    ~ModalScope() { list_.pop_back(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    std::vector<QPointer<QWidget>>& list_;
};

// Hands every Expose event of Qt's connection to `covered` (the window and the number of the
// last request the server had handled when it made the event) and drops the event when
// `covered` says a full upload of the window follows it anyway.
class ExposeFilter final : public QAbstractNativeEventFilter {
  public:
    using Covered = std::function<bool(uint32_t window, uint32_t sequence)>;
    explicit ExposeFilter(Covered covered) : covered_(std::move(covered)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        (void)result;
        if (message == nullptr || type != QByteArrayLiteral("xcb_generic_event_t")) return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_EXPOSE) return false;
        const auto* x = static_cast<const xcb_expose_event_t*>(message);
        return covered_ && covered_(x->window, e->full_sequence);
    }

  private:
    Covered covered_;
};

float twipsPerPixel(qreal dpi) {
    return dpi > 0 ? static_cast<float>(1440.0 / dpi) : 15.0f;
}
}  // namespace

ControlPeer::~ControlPeer() {
    if (timer) timer->stop();
}

QPixmap toPixmap(const Picture& p) {
    QPixmap pm;
    if (!p) return pm;
    if (p->isIcon()) {
        const auto& bytes = p->iconBytes;
        if (pm.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "ICO")) return pm;
    }
    const Image& img = p->image;
    if (img.empty()) return pm;
    const QImage view(reinterpret_cast<const uchar*>(img.pixels.data()), img.width, img.height,
                      static_cast<qsizetype>(img.width) * 4, QImage::Format_RGB32);
    return QPixmap::fromImage(view.copy());
}

QtBackend::QtBackend() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        std::string why;
        desktop_ = x11::Desktop::open(nullptr, &why);
        auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11::SetSharedConnection(native != nullptr ? native->connection() : nullptr);
    }
    if (desktop_) {
        const DesktopLink::Offers o = desktop_->offers();
        caps_.foregroundWindow = o.foregroundWindow;
        caps_.giveForeground = true;  // without a window manager the layer focuses directly
        caps_.workArea = o.workArea;
        caps_.syntheticKeys = o.syntheticKeys;
        caps_.windowShape = o.windowShape;
        if (o.frameExtents) dialogFrame_ = x11::RequestDialogFrame(500);
        exposeFilter_ = std::make_unique<ExposeFilter>(
            [this](uint32_t w, uint32_t seq) { return exposureCovered(w, seq); });
        QCoreApplication::instance()->installNativeEventFilter(exposeFilter_.get());
    } else {
        // No X server to ask (the offscreen platform, say): no other windows, no keys; the
        // windows still take their outlines as masks.
        caps_.foregroundWindow = false;
        caps_.giveForeground = false;
        caps_.workArea = false;
        caps_.syntheticKeys = false;
        caps_.windowShape = true;
    }
}

QtBackend::~QtBackend() {
    for (QTimer* t : timers_) t->stop();
    if (exposeFilter_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(exposeFilter_.get());
    if (desktop_) x11::SetSharedConnection(nullptr);
}

// ---- The program's own files --------------------------------------------------------------

std::string QtBackend::programFolder() {
    return FromNativePath(QCoreApplication::applicationDirPath().toStdString());
}

std::string QtBackend::exeBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

std::string QtBackend::executablePath() {
    return FromNativePath(QCoreApplication::applicationFilePath().toStdString());
}

// ---- The screen ---------------------------------------------------------------------------

float QtBackend::twipsPerPixelX() {
    return screen() != nullptr ? twipsPerPixel(screen()->logicalDotsPerInchX()) : 15.0f;
}

float QtBackend::twipsPerPixelY() {
    return screen() != nullptr ? twipsPerPixel(screen()->logicalDotsPerInchY()) : 15.0f;
}

int32_t QtBackend::screenWidthPx() {
    return screen() != nullptr ? screen()->geometry().width() : 0;
}

int32_t QtBackend::screenHeightPx() {
    return screen() != nullptr ? screen()->geometry().height() : 0;
}

int32_t QtBackend::workAreaHeightPx() {
    if (desktop_) return desktop_->workArea().bottom;
    if (screen() == nullptr) return 0;
    const QRect a = screen()->availableGeometry();
    return a.y() + a.height();
}

Pixel QtBackend::systemColor(int index) {
    (void)index;  // only the menu colour is asked for; it is the window colour here
    const QColor c = QApplication::palette().color(QPalette::Window);
    return rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
               static_cast<uint8_t>(c.blue()));
}

// ---- Other windows ------------------------------------------------------------------------

Form* QtBackend::formOf(WindowHandle w) const {
    if (w == 0) return nullptr;
    for (Form* f : forms_) {
        const FormWindow* win = windowOf(*f);
        if (win != nullptr && win->internalWinId() == static_cast<WId>(w)) return f;
    }
    return nullptr;
}

WindowHandle QtBackend::foregroundWindow() {
    if (!desktop_ || !caps_.foregroundWindow) return 0;
    return desktop_->foregroundWindow();
}

bool QtBackend::windowTitle(WindowHandle w, std::string& utf8) {
    // Our own windows are known without asking the server: the title their widget shows.
    if (const Form* f = formOf(w)) {
        utf8 = toUtf8(windowOf(*f)->windowTitle());
        return true;
    }
    if (!desktop_ || w == 0) return false;
    Rect unused;
    if (!desktop_->outerRect(w, unused)) return false;
    utf8 = desktop_->title(w);
    return true;
}

bool QtBackend::windowRect(WindowHandle w, Rect& px) {
    if (!desktop_ || w == 0) {
        const Form* f = formOf(w);
        if (f == nullptr) return false;
        const QRect g = windowOf(*f)->frameGeometry();
        px = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
        return true;
    }
    return desktop_->outerRect(w, px);
}

void QtBackend::setForegroundWindow(WindowHandle w) {
    if (Form* f = formOf(w)) {
        activate(*f);
        return;
    }
    if (!desktop_ || w == 0) return;
    // Our windows' own requests (a map that the window manager answers by activating the new
    // window, say) must reach the server first, or they would take the foreground back.
    x11::Sync(x11::SharedConnection());
    (void)desktop_->activate(w);
}

void QtBackend::keyEvent(uint8_t vk, bool keyUp) {
    if (desktop_) (void)desktop_->sendKey(vk, keyUp);
}

// ---- Modal dialogs ------------------------------------------------------------------------

void QtBackend::messageBox(const std::string& text, const std::string& caption) {
    if (quit_) return;
    QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    const ModalScope scope(modals_, &box);
    box.exec();
}

Menu* QtBackend::popupMenu(Form& owner, Menu& root) {
    if (quit_) return nullptr;
    QMenu menu(windowOf(owner));
    std::map<QAction*, Menu*> chosen;
    for (Menu* m : root.items()) {
        if (!m->visible()) continue;
        if (m->isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(toQString(m->caption()));
        a->setEnabled(m->enabled());
        chosen[a] = m;
    }
    const ModalScope scope(modals_, &menu);
    QAction* picked = menu.exec(QCursor::pos());
    auto it = chosen.find(picked);
    return it == chosen.end() ? nullptr : it->second;
}

std::string QtBackend::browseForFolder(WindowHandle owner, const std::string& initial,
                                       const std::string& title) {
    if (quit_) return {};
    Form* f = formOf(owner);
    QWidget* parent = f != nullptr ? windowOf(*f) : nullptr;
    const QString start = QString::fromStdString(ToNativePath(initial).string());
    const QString dir = QFileDialog::getExistingDirectory(parent, toQString(title), start);
    if (dir.isEmpty()) return {};
    return FromNativePath(dir.toStdString());
}

// ---- The message loop ---------------------------------------------------------------------

void QtBackend::doEvents() {
    if (quit_) return;
    QCoreApplication::processEvents();
    flushPresents();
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
