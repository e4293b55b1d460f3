// The Linux desktop backend: the toolkit's forms and controls mirrored on Qt 6 Widgets, and
// the desktop (foreground window, work area, synthetic keys, task bar hint) through a
// desktop link, the X11 layer (toolkit/x11) on X. Outlines and the mascot's picture go on
// Qt's own X connection, in order with Qt's drawing.
//
// The model (toolkit/forms.cpp, controls.cpp) owns every piece of state; the widgets only show
// it. Whatever the user does reaches the program through tk::input, and state the program sets
// is applied with the widgets' signals blocked so that it never comes back as a user action.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/desktop_link.h"
#include "toolkit/toolkit.h"
#include "toolkit/wayland/layer_shell.h"
#include "toolkit/x11/x11_image.h"
#include "toolkit/x11/x11_session.h"

class QTimer;
class QAbstractNativeEventFilter;
class QSocketNotifier;
class QMenu;
class QSystemTrayIcon;

namespace tk::qt {

class FormWindow;

// What the backend keeps for a form's window.
struct FormPeer : Form::Peer {
    // Made when the form is first shown or its native window is needed (QtBackend::realise);
    // null before, while the model alone holds the form's state.
    QPointer<FormWindow> window;
    // The geometry last handed to Qt, in pixels (outer position, inner size), so that a tick
    // that moves the form to where it already is costs nothing.
    std::optional<QRect> applied;
    NonClient frameUsed;  // the frame size that inner size was worked out with
    // The persistent image last presented.
    QImage presented;
    bool presentQueued = false;
    std::optional<std::vector<Rect>> shape;  // as last given to the server
    std::optional<uint64_t> shapeKey;        // names `shape` once asked (x11::OutlineKey)
    std::optional<uint32_t> shapeCheck;      // the outline request still to be checked
    std::optional<uint32_t> shapeSequence;   // the last outline request (the mascot: or geometry)
    // The last outline request that a full upload of the image was sent after: exposures the
    // server made up to it need no answer of their own.
    std::optional<uint32_t> coveredSequence;
    bool uploadOwed = false;  // an exposure was left to the queued present: it must upload
    // The mascot's picture goes to the X server directly, past Qt's painting: once set up,
    // Qt paints nothing of the window.
    x11::X11ImagePut direct;
    std::vector<Pixel> alphaPixels;  // the window's words with alpha, for a 32-bit visual
    bool mappedOnce = false;
    bool geometryQueued = false;  // the mascot's geometry goes out with the next present
    bool flushOwed = false;       // requests of the mascot wait for the present's flush
    bool exposuresOff = false;    // the server sends Qt no exposures or moves of the window
    // The labels' fonts are fitted to their captions (fitLabels); until the form is first
    // shown they wait, as fitting loads the font files.
    bool labelsFitted = false;
    bool iconOwed = false;  // the window's icon waits for its first showing
    // Placed before the window manager framed it: its inner area went where the frame is
    // expected to leave it, and the frame's corner is checked once the frame is known.
    bool placing = false;
    // The mascot on a layer-shell surface (qt_layer.cpp): the widget is then never shown.
    std::unique_ptr<wayland::LayerWindow> layer;
};

// What the backend keeps for a control.
struct ControlPeer : Control::Peer {
    ~ControlPeer() override;
    QPointer<QWidget> widget;  // made with its form's window
    std::unique_ptr<QTimer> timer;
    bool fitOwed = false;  // a label whose font waits for its form to be shown (fitLabels)
};

// Before the QApplication is made: on X, Qt's logical dpi becomes the screen's own (Xft.dpi,
// else the server's), unless QT_FONT_DPI already says otherwise.
void TakeScreenDpi();
// After it: the application's font becomes the installed face closest to the home
// platform's Japanese dialog font, at its 9 points.
void UseJapaneseDialogFont();

class QtBackend final : public Backend {
  public:
    // Needs a QApplication. Connects to the X server itself when Qt runs on xcb.
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    [[nodiscard]] const Capabilities& capabilities() const override { return caps_; }

    std::string programFolder() override;
    std::string exeBaseName() override;
    std::string executablePath() override;

    float twipsPerPixelX() override;
    float twipsPerPixelY() override;
    int32_t screenWidthPx() override;
    int32_t screenHeightPx() override;
    int32_t workAreaHeightPx() override;
    Pixel systemColor(int index) override;

    WindowHandle foregroundWindow() override;
    bool windowTitle(WindowHandle w, std::string& utf8) override;
    bool windowRect(WindowHandle w, Rect& px) override;
    void setForegroundWindow(WindowHandle w) override;
    void keyEvent(uint8_t vk, bool keyUp) override;

    void attach(Form& f) override;
    void attach(Control& c) override;
    void update(Form& f, Prop p) override;
    void update(Control& c, Prop p) override;
    void detach(Control& c) override;
    void detach(Form& f) override;
    WindowHandle windowHandle(const Form& f) override;
    NonClient nonClient(const Form& f) override;
    bool setWindowShape(Form& f, const std::vector<Rect>& banded) override;
    void setTopMost(Form& f) override;
    void activate(Form& f) override;

    void messageBox(const std::string& text, const std::string& caption) override;
    Menu* popupMenu(Form& owner, Menu& root) override;
    std::string browseForFolder(WindowHandle owner, const std::string& initial,
                                const std::string& title) override;

    // The monitors (qt_monitors.cpp), the notification-area icon (qt_tray.cpp) and the
    // session's start entry (qt_session.cpp).
    std::vector<MonitorInfo> monitors() override;
    bool showTrayIcon(Form& owner, Menu& menu, const Picture& icon,
                      const std::string& tip) override;
    void removeTrayIcon() override;
    bool startsWithSession() override;
    bool setStartWithSession(bool on) override;

    // What only dialogs, menus and the tray icon need (Qt's translations, the program's icon,
    // and with it Qt's image plugins): done once, just before the first of them is shown.
    void setDialogSetup(std::function<void()> once) { dialogSetup_ = std::move(once); }

    void doEvents() override;
    void yieldDuringWork() override;
    void run() override;
    void quit() override;

    // ---- For the contract tests and the end-to-end checks ----
    [[nodiscard]] bool onX11() const { return desktop_ != nullptr; }
    DesktopLink* desktop() { return desktop_.get(); }
    // The form's window and a control's widget; null until the form is realised.
    [[nodiscard]] FormWindow* windowOf(const Form& f) const;
    [[nodiscard]] QWidget* widgetOf(const Control& c) const;
    [[nodiscard]] bool realised(const Form& f) const { return windowOf(f) != nullptr; }
    // Presents queued persistent images now (normally done once the current event is over).
    void flushPresents();
    // How often a form's image reached the screen, and its outline the server.
    [[nodiscard]] uint64_t presents(const Form& f) const;
    [[nodiscard]] uint64_t shapeSends(const Form& f) const;
    [[nodiscard]] bool quitRequested() const { return quit_; }
    // The notification-area icon now shown, or null; its menu as it is filled when opened.
    [[nodiscard]] QSystemTrayIcon* trayIcon() const;
    [[nodiscard]] QMenu* trayMenu() const;

    // Fits every label's font to its caption now, as showing the form does first (the form's
    // widgets are made for it). A form never shown (the progress window of a quiet load, say)
    // loads no font at all.
    void fitLabels(Form& f);

    // The form a mapped window of ours shows, or null.
    [[nodiscard]] Form* formOf(WindowHandle w) const;

  private:
    friend class FormWindow;
    // Makes the form's window and its controls' widgets and hands them the model's state,
    // once; returns the window.
    FormWindow* realise(Form& f);
    void realiseControl(Control& c);
    void applyFormGeometry(Form& f);
    void sendUnmanagedGeometry(Form& f);
    void applyFormFlags(Form& f);
    void applyDecorations(Form& f);
    void applyTabOrder(Form& f);
    void applyWindowKind(Form& f);
    void nativeWindowRemade(Form& f);
    void applyVisible(Form& f);
    void unquiet(Form& f);
    void showWindow(Form& f);
    void applyIcon(Form& f, bool showing = false);
    void queuePresent(Form& f);
    void present(Form& f);
    // Takes the form's image as the one to present; false when it is the one shown already.
    bool takeImage(Form& f);
    bool presentDirectly(Form& f);
    void putPresented(Form& f, Rect area);
    void exposed(Form& f, Rect area);
    void markSkipTaskbar(Form& f);
    // Whether the form's window is override-redirect (the mascot on X).
    [[nodiscard]] bool unmanaged(const Form& f) const;
    void markAllWorkspaces(Form& f);
    void fillTrayMenu();
    void readyDialogs();
    void learnFrame(Form& f);
    void handBackByRequest(uint8_t vk, bool keyUp);
    void useCompositorLink();
    // A dialog's frame as the window manager says it is: its size and where the inner area
    // sits in it (the left and top border).
    struct SeenFrame {
        NonClient size;
        QPoint inset;
    };
    [[nodiscard]] std::optional<SeenFrame> seenFrame(const Form& f) const;
    bool exposureCovered(uint32_t window, uint32_t sequence);
    // An event of Qt's connection (an xcb_generic_event_t) before Qt sees it; true drops it.
    bool takeWindowEvent(void* event);
    // The mascot gets no exposures (X11ImagePut::setQuiet): when the desktop link saw
    // something over it go, it is painted again whole.
    void repaintUncovered();
    // ---- The mascot on a layer-shell surface (qt_layer.cpp) ----
    void openLayerShell();
    void closeLayerShell();
    void flushLayer();
    void afterLayerEvents();
    [[nodiscard]] bool onLayer(const Form& f) const;
    bool attachLayer(Form& f);  // true when the form is shown by a layer surface
    void updateLayer(Form& f, Prop p);
    bool layerShape(Form& f, const std::vector<Rect>& banded);
    void showLayer(Form& f);
    void presentLayer(Form& f);
    // Where a popup menu opens: at the pointer, or beside the mascot for a press on its
    // layer surface (Xwayland's pointer is not there, and the overlay would cover the menu).
    [[nodiscard]] QPoint menuPoint(QSize menu) const;

    void applyControl(Control& c, Prop p);
    void applyText(const Control& c, QWidget* w);
    void applyCaret(const TextBox& t, QWidget* w);
    void applyValue(const Control& c, QWidget* w);
    void applyItems(const ComboBox& c, QWidget* w);
    void applyGraphic(const PictureBox& b, QWidget* w);
    void applyLine(const Line& l, QWidget* w);
    void applyStyle(const Control& c, QWidget* w);
    void createWidget(Control& c);
    [[nodiscard]] QWidget* parentWidgetFor(const Control& c) const;
    [[nodiscard]] QRect pixelRect(const Control& c) const;

    Capabilities caps_;
    std::unique_ptr<DesktopLink> desktop_;
    std::set<Form*> forms_;
    std::set<QTimer*> timers_;
    // The frame a window manager put around our dialogs, once seen on a mapped window.
    std::optional<NonClient> dialogFrame_;
    x11::Session session_;         // what kind of X server and window manager this is
    WindowHandle userWindow_ = 0;  // the last foreground window that was not ours
    bool altDown_ = false;         // a synthetic Alt is held (for the hand-back by request)
    // Where the inner area sits in the last dialog frame seen: left and top border.
    std::optional<QPoint> dialogInset_;
    std::map<const Form*, uint64_t> presents_;
    std::map<const Form*, uint64_t> shapeSends_;
    std::unique_ptr<QAbstractNativeEventFilter> exposeFilter_;
    std::unique_ptr<QSocketNotifier> desktopNews_;
    std::vector<QPointer<QWidget>> modals_;  // message boxes and menus now open
    bool quit_ = false;
    std::chrono::steady_clock::time_point lastWorkYield_{};
    bool running_ = false;
    int ticking_ = 0;  // timer ticks now running: their presents wait for their end
    QPointer<QSystemTrayIcon> tray_;
    QPointer<QMenu> trayMenu_;
    Menu* trayRoot_ = nullptr;
    std::unique_ptr<wayland::LayerShell> layerShell_;
    std::unique_ptr<QSocketNotifier> layerRead_;
    std::unique_ptr<QSocketNotifier> layerWrite_;
    QMetaObject::Connection layerBlock_;
    // The press on a layer surface now being handled: where, and the mascot's place.
    struct LayerPress {
        QPoint at;
        QRect mascot;
    };
    std::optional<LayerPress> layerPress_;
    std::function<void()> dialogSetup_;
};

// Qt's colour of a toolkit pixel.
inline QColor toQColor(Pixel p) {
    return QColor(red(p), green(p), blue(p));
}
inline QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string toUtf8(const QString& s) {
    return s.toStdString();
}
// A picture as Qt shows it: icons natively from their file bytes, bitmaps pixel for pixel.
QPixmap toPixmap(const Picture& p);

}  // namespace tk::qt
