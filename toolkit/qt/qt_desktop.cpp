// The desktop as the Linux backend sees it: the program's own files, the screen, and the
// other programs' windows and keys through the desktop link.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "toolkit/paths.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_forms.h"
#include "toolkit/x11/x11_screen_dpi.h"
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

// Twips per pixel, the fonts and the controls' metrics all follow Qt's logical dpi. Qt on X
// takes it from Xft.dpi alone and says 96 without it: a server set up for another dpi gets
// its own resolution through QT_FONT_DPI, so that everything scales as on the home platform.
void TakeScreenDpi() {
    if (!qEnvironmentVariableIsEmpty("QT_FONT_DPI") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return;
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (c != nullptr && xcb_connection_has_error(c) == 0) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem > 0) {
            const tk::x11::Dpi dpi = tk::x11::ScreenDpi(c, it.data);
            qputenv("QT_FONT_DPI", QByteArray::number(qRound(dpi.y)));
        }
    }
    if (c != nullptr) xcb_disconnect(c);
}

// Japanese texts need a font that has their glyphs. The dialogs are laid out for the home
// platform's dialog font, about 12 pixels high with lines of about 15: the IPA Gothic faces
// come closest to its metrics, Noto Sans CJK's taller lines would not fit the labels.
// The faces are named as a list that Qt tries in order when a text is first measured or
// drawn: asking which are installed here would read the whole font configuration at start-up,
// and the mascot shows no text until a menu or a dialog opens.
void UseJapaneseDialogFont() {
    QFont f;
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                   QStringLiteral("VL PGothic"), QStringLiteral("VL Gothic"),
                   QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP")});
    f.setPointSize(9);  // 12 pixels at 96 dpi, 15 at 120
    QApplication::setFont(f);
}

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
    const WindowHandle w = desktop_->foregroundWindow();
    // The window the user was in before one of ours took the foreground: where the hand-back
    // after a dialog goes when no synthetic key can reach the switcher.
    if (w != 0 && formOf(w) == nullptr) userWindow_ = w;
    return w;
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
    if (!desktop_) return;
    if (!caps_.keysReachSwitcher) {
        handBackByRequest(vk, keyUp);
        return;
    }
    (void)desktop_->sendKey(vk, keyUp);
}

// Where XTest input stays inside the X server (Xwayland), Alt+Tab would reach the program's
// own window and switch nothing. What the user expects of it after a dialog, the window they
// were in coming back, is asked for instead: a pager's activation request for the last window
// not of ours that had the foreground.
void QtBackend::handBackByRequest(uint8_t vk, bool keyUp) {
    constexpr uint8_t kVkTab = 0x09;
    constexpr uint8_t kVkMenu = 0x12;
    if (vk == kVkMenu) {
        altDown_ = !keyUp;
        return;
    }
    if (vk != kVkTab || keyUp || !altDown_ || userWindow_ == 0) return;
    setForegroundWindow(userWindow_);
}

}  // namespace tk::qt
