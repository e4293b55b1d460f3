// The desktop as the Linux backend sees it: the program's own files, the screen, and the
// other programs' windows and keys through the desktop link.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "toolkit/paths.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_forms.h"
#include "toolkit/x11/xcb_util.h"

namespace tk::qt {

namespace {
QScreen* screen() {
    return QGuiApplication::primaryScreen();
}

float twipsPerPixel(qreal dpi) {
    return dpi > 0 ? static_cast<float>(1440.0 / dpi) : 15.0f;
}
}  // namespace

std::string QtBackend::programFolder() {
    return FromNativePath(QCoreApplication::applicationDirPath().toStdString());
}

std::string QtBackend::exeBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

std::string QtBackend::executablePath() {
    return FromNativePath(QCoreApplication::applicationFilePath().toStdString());
}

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

}  // namespace tk::qt
