// The forms-and-controls toolkit contract.
//
// The program's forms and controls are plain C++ objects of this header. Their state and
// the event rules live here, once, in portable code (toolkit/forms.cpp, controls.cpp,
// application.cpp); a backend (headless, Qt, Win32) only mirrors that state on its
// desktop and reports what the user did through the `tk::input` entry points. That is
// how every backend meets the same rules:
//   - setting a control's text or value from the program raises its change or click
//     event before the setter returns, and a program-set text has its caret at the start;
//   - a popup menu's chosen item runs its Click event before the popup call returns;
//   - a form is loaded on first reference (`tk::Ref<F>()`), hidden, and its Load event runs;
//   - ending the program (`tk::End`) runs no further events: the call does not return, and
//     no event is dispatched afterwards.
//
// Units: form and control positions and sizes are twips (single precision); regions,
// pictures and offsets are pixels. Twips become pixels by an integer division of the
// rounded operands (TwipsToPixelsX/Y); pixels become twips by multiplying with the
// screen's twips per pixel.
//
// Text is UTF-8 everywhere. Paths are the program's own form, with "\" separators
// (toolkit/paths.h turns them into native paths at the file-system boundary).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "toolkit/framebuffer.h"
#include "toolkit/random.h"
#include "toolkit/types.h"

namespace tk {

class Backend;
class Control;
class Form;
class Menu;
class Timer;

// A window of the desktop: a form of ours or another program's window. 0 is none.
using WindowHandle = uint64_t;

// What a backend can do on the desktop it runs on. Diagnostic only: the program reads
// none of it, because every call already degrades the way the platform's own does where a
// capability is missing (no foreground window reads as 0 with an empty title and rectangle,
// a refused outline makes setWindowRgn return false, an unsent key or activation does
// nothing). Tests and the end-to-end checks read it to skip what a session cannot show,
// and the backends fill it from what their desktop link offers; nobody asks a backend's name.
struct Capabilities {
    bool foregroundWindow = true;  // the foreground window, its title and outer rectangle
    bool giveForeground = true;    // handing the foreground to another window
    bool workArea = true;          // the work area (else the whole screen is used)
    bool syntheticKeys = true;     // keystrokes sent to the desktop (Alt+Tab)
    bool windowShape = true;       // window outlines
    bool trayIcon = true;          // an icon in the notification area (a tray host runs)
    bool monitors = true;          // the monitors' own rectangles (else one: the screen)
    // Where the foreground window, its title and rectangle and the work area come from: the
    // window system's own record (EWMH properties on X, Win32), or a compositor's IPC (sway),
    // or a script loaded into the compositor (KWin), which also know the native Wayland
    // windows that Xwayland cannot see.
    enum class WindowSource : uint8_t { None, WindowSystem, SwayIpc, KWinScript };
    WindowSource windowSource = WindowSource::WindowSystem;
    // The synthetic Alt+Tab reaches the window switcher. Not on Xwayland, where XTest input
    // stays inside the X server: the backend then hands the foreground back to the window
    // the user was in by an activation request instead.
    bool keysReachSwitcher = true;
    // What shows the mascot (the borderless form): a window of the window system, or a
    // layer-shell surface of the backend's own Wayland connection (a wlroots compositor such
    // as sway, through Xwayland), whose input region is its outline.
    enum class MascotWindow : uint8_t { WindowSystem, LayerShell };
    MascotWindow mascotWindow = MascotWindow::WindowSystem;
};

// ---------------------------------------------------------------------------------------
// Pictures

// A loaded picture: a bitmap (BMP, GIF, JPEG, or a snapshot of a persistent image) or an
// icon file kept as its bytes so that each backend can show it natively. Shared and
// immutable; a null Picture is "no picture".
struct PictureData {
    uint64_t serial = 0;             // unique for every picture made in a run
    Image image;                     // bitmaps; for icons the first image, decoded
    std::vector<uint8_t> iconBytes;  // the .ico file, for icons only
    [[nodiscard]] bool isIcon() const { return !iconBytes.empty(); }
};
using Picture = std::shared_ptr<const PictureData>;

// Loads BMP, GIF, JPEG or ICO. A GIF's transparent pixels take `background` when no opaque
// pixel has it, else the free colour nearest to it (see DecodePicture).
Status LoadPicture(const std::string& path, Pixel background, Picture& out);
Picture MakePicture(Image image);
Picture MakeIconPicture(std::vector<uint8_t> icoBytes);  // null when not an icon

// ---------------------------------------------------------------------------------------
// Controls

enum class ControlKind : uint8_t {
    Label,
    TextBox,
    OptionButton,
    CheckBox,
    ComboBox,
    CommandButton,
    Frame,
    PictureBox,
    ImageBox,
    Line,
    Timer,
    FileListBox,
    DirListBox,
    Menu
};

// What changed, so that a backend updates only that.
enum class Prop : uint8_t {
    Geometry,
    Visible,
    Enabled,
    Caption,
    Text,
    Caret,
    Value,
    Items,
    Graphic,
    Canvas,
    Style,
    Interval,
    Shape,
    Icon
};

struct Font {
    std::string name;  // empty: the backend's dialog font
    float size = 9.0f;
    bool bold = false;
    bool operator==(const Font&) const = default;
};

enum class Align : uint8_t { Left, Center, Right };

class Control {
  public:
    Control(Form& form, std::string name, int16_t index = -1, Control* container = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    [[nodiscard]] virtual ControlKind kind() const = 0;
    [[nodiscard]] Form& form() const { return form_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int16_t index() const {
        return index_;
    }  // -1 when not an element of a control array
    [[nodiscard]] Control* container() const {
        return container_;
    }  // a Frame, or null for the form

    [[nodiscard]] float left() const { return left_; }
    [[nodiscard]] float top() const { return top_; }
    [[nodiscard]] float width() const { return width_; }
    [[nodiscard]] float height() const { return height_; }
    void move(float left, float top);
    void move(float left, float top, float width, float height);
    void setWidth(float w);
    void setHeight(float h);
    [[nodiscard]] bool visible() const { return visible_; }
    void setVisible(bool v);
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool e);

    // Whether the control is seen on the screen: it and every container are visible.
    [[nodiscard]] bool shown() const;

    // Backend bookkeeping: one slot for the backend's own data for this control.
    struct Peer {
        virtual ~Peer() = default;
    };
    std::unique_ptr<Peer> peer;

  protected:
    friend class Form;
    template <class T>
    friend class ControlArray;
    void changed(Prop p);

  public:
    // Copies the design settings of another element of the same control array.
    virtual void copySettingsFrom(const Control& other);

  protected:
    Form& form_;
    std::string name_;
    int16_t index_;
    Control* container_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
};

class Label : public Control {
  public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Label; }
    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    // How the caption is drawn; a change reaches the window as Prop::Style.
    [[nodiscard]] Align alignment() const { return alignment_; }
    void setAlignment(Align a);
    [[nodiscard]] bool transparent() const {
        return transparent_;
    }  // BackStyle: transparent or opaque
    void setTransparent(bool t);
    [[nodiscard]] Pixel backColor() const { return backColor_; }
    void setBackColor(Pixel c);
    [[nodiscard]] const Font& font() const { return font_; }
    void setFont(Font f);
    [[nodiscard]] bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);

    void copySettingsFrom(const Control& other) override;

  private:
    std::string caption_;
    Align alignment_ = Align::Left;
    bool transparent_ = false;
    Pixel backColor_ = rgb(240, 240, 240);
    Font font_;
    bool wordWrap_ = true;
};

// The caption of a button, a frame or a menu item: a change after load reaches the
// window as Prop::Caption, as a label's does.
class Captioned : public Control {
  public:
    using Control::Control;
    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);

  protected:
    std::string caption_;
};

class TextBox : public Control {
  public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::TextBox; }
    [[nodiscard]] const std::string& text() const { return text_; }
    // Sets the text from the program: the caret goes to the start and, when the text
    // differs, Change runs before this returns (an unchanged text raises no Change, as
    // the platform's text box does).
    void setText(std::string t);
    // The caret position in characters (not bytes), 0 .. length.
    [[nodiscard]] int32_t selStart() const { return selStart_; }
    // Limited to the text's length.
    void setSelStart(int32_t c);
    std::function<void()> Change;

  private:
    friend struct InputAccess;
    std::string text_;
    int32_t selStart_ = 0;
};

class OptionButton : public Captioned {
  public:
    using Captioned::Captioned;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::OptionButton; }
    [[nodiscard]] bool value() const { return value_; }
    // Selecting an unselected option clears the others of the same container and runs
    // Click before this returns; selecting a selected one does nothing.
    void setValue(bool v);
    std::function<void()> Click;

  private:
    bool value_ = false;
};

class CheckBox : public Captioned {
  public:
    using Captioned::Captioned;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::CheckBox; }
    [[nodiscard]] int32_t value() const { return value_; }  // 0 unticked, 1 ticked, 2 grey
    // A change of value runs Click before this returns.
    void setValue(int32_t v);
    std::function<void()> Click;

  private:
    int32_t value_ = 0;
};

class ComboBox : public Control {
  public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::ComboBox; }
    void clear();  // list and text
    void addItem(std::string item);
    [[nodiscard]] int32_t listCount() const { return static_cast<int32_t>(items_.size()); }
    [[nodiscard]] const std::string& list(int32_t i) const;
    [[nodiscard]] const std::string& text() const { return text_; }
    // Sets the edit text from the program; raises no Click (Click is the user's pick).
    void setText(std::string t);
    [[nodiscard]] int32_t listIndex() const { return listIndex_; }
    // The user picked an entry of the list: the text becomes that entry, then Click.
    std::function<void()> Click;

  private:
    friend struct InputAccess;
    std::vector<std::string> items_;
    std::string text_;
    int32_t listIndex_ = -1;
};

class CommandButton : public Captioned {
  public:
    using Captioned::Captioned;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::CommandButton; }
    [[nodiscard]] bool isDefault() const { return isDefault_; }  // Enter presses it
    void setDefault(bool d);                                     // Prop::Style
    std::function<void()> Click;

  private:
    bool isDefault_ = false;
};

class Frame : public Captioned {
  public:
    using Captioned::Captioned;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Frame; }
};

class Line : public Control {
  public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Line; }
    // The ends in twips (Prop::Geometry), the pen (Prop::Style).
    [[nodiscard]] float x1() const { return x1_; }
    [[nodiscard]] float y1() const { return y1_; }
    [[nodiscard]] float x2() const { return x2_; }
    [[nodiscard]] float y2() const { return y2_; }
    void setEnds(float x1, float y1, float x2, float y2);
    [[nodiscard]] Pixel color() const { return color_; }
    [[nodiscard]] int32_t borderWidth() const { return borderWidth_; }
    void setPen(Pixel color, int32_t width);

  private:
    float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Pixel color_ = rgb(0, 0, 0);
    int32_t borderWidth_ = 1;
};

// A picture box or an image control. Sizes follow the picture when autoSize is set. A
// picture box can keep a persistent image (autoRedraw) drawn by the program.
class PictureBox : public Control {
  public:
    PictureBox(Form& form, std::string name, int16_t index = -1, Control* container = nullptr,
               ControlKind kind = ControlKind::PictureBox);
    [[nodiscard]] ControlKind kind() const override { return kind_; }
    [[nodiscard]] const Picture& picture() const { return picture_; }
    void setPicture(Picture p);
    // The size follows the picture from the next setPicture on.
    [[nodiscard]] bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    [[nodiscard]] bool border() const { return border_; }  // Prop::Style
    void setBorder(bool on);
    [[nodiscard]] Pixel backColor() const { return backColor_; }  // Prop::Style
    void setBackColor(Pixel c);
    // Inner size in pixels.
    [[nodiscard]] int32_t scaleWidthPx() const;
    [[nodiscard]] int32_t scaleHeightPx() const;

    void copySettingsFrom(const Control& other) override;

  private:
    ControlKind kind_;
    Picture picture_;
    bool autoSize_ = false;
    bool border_ = false;
    Pixel backColor_ = rgb(240, 240, 240);
};

// An image control: a picture box without a persistent image of its own. It takes the
// size of its picture (it does not stretch it).
class ImageBox : public PictureBox {
  public:
    ImageBox(Form& form, std::string name, int16_t index = -1, Control* container = nullptr)
        : PictureBox(form, std::move(name), index, container, ControlKind::ImageBox) {
        setAutoSize(true);
    }
};

class Timer : public Control {
  public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Timer; }
    // Milliseconds; 0 gives no ticks. Values beyond the backend's maximum are clamped.
    [[nodiscard]] uint32_t interval() const { return interval_; }
    void setInterval(uint32_t ms);
    // Timers start disabled here (the system's own timer starts enabled and is switched
    // off by its design settings).
    [[nodiscard]] bool timerEnabled() const { return timerEnabled_; }
    void setTimerEnabled(bool on);
    // Whether the timer ticks: enabled, with an interval. The one rule every backend's
    // clock follows.
    [[nodiscard]] bool runs() const { return timerEnabled_ && interval_ > 0; }
    std::function<void()> Tick;
    // The largest interval every backend takes (the platform's USER_TIMER_MAXIMUM).
    static constexpr uint32_t kMaxInterval = 0x7FFFFFFF;

  private:
    uint32_t interval_ = 0;
    bool timerEnabled_ = false;
};

// A hidden file list: the plain files of a folder matching ";"-separated patterns
// without regard to ASCII letter case, in the shared name order of toolkit/files.h
// (ASCII letters folded to upper case, then byte order; ties by the exact bytes).
class FileListBox : public Control {
  public:
    FileListBox(Form& form, std::string name, std::string pattern);
    [[nodiscard]] ControlKind kind() const override { return ControlKind::FileListBox; }
    [[nodiscard]] const std::string& path() const { return path_; }
    // Points the list at a folder and reads it. A folder that does not exist gives an
    // empty list.
    void setPath(std::string folder);
    void refresh();
    [[nodiscard]] const std::string& pattern() const { return pattern_; }
    void setPattern(std::string p);  // read again at once
    [[nodiscard]] int32_t listCount() const { return static_cast<int32_t>(names_.size()); }
    [[nodiscard]] const std::string& list(int32_t i) const;

  private:
    std::string path_;
    std::string pattern_;
    std::vector<std::string> names_;
};

// A hidden directory list: the direct subfolders of a folder as full paths, in the
// shared name order.
class DirListBox : public Control {
  public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::DirListBox; }
    void setPath(std::string folder);
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] int32_t listCount() const { return static_cast<int32_t>(dirs_.size()); }
    [[nodiscard]] const std::string& list(int32_t i) const;

  private:
    std::string path_;
    std::vector<std::string> dirs_;
};

// A menu item. A caption of "-" is a separator. The root item of a popup menu is never
// shown itself; its children are the popup's items.
class Menu : public Captioned {
  public:
    Menu(Form& form, std::string name, std::string caption, Menu* parent = nullptr);
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Menu; }
    [[nodiscard]] bool isSeparator() const { return caption_ == "-"; }
    [[nodiscard]] const std::vector<Menu*>& items() const { return items_; }
    [[nodiscard]] Menu* parent() const { return parent_; }
    // The tick in front of the item; a change reaches the menu as Prop::Value.
    [[nodiscard]] bool checked() const { return checked_; }
    void setChecked(bool on);
    std::function<void()> Click;
    // On a root: runs just before its items are shown as a menu, so that captions and
    // ticks can be brought up to date with what they stand for.
    std::function<void()> Opening;

  private:
    Menu* parent_;
    bool checked_ = false;
    std::vector<Menu*> items_;
};

// A control array: elements by 16-bit number, walked in ascending order. New elements
// take the settings of the lowest element and start hidden.
template <class T>
class ControlArray {
  public:
    ControlArray(Form& form, std::string name) : form_(form), name_(std::move(name)) {}
    T& add(int16_t index, Control* container = nullptr);  // a design-time element
    // Loads a new element under `index` (a hidden copy of the lowest element); false
    // when the number is taken or the array is empty.
    bool load(int16_t index);
    void unload(int16_t index);
    [[nodiscard]] bool exists(int16_t index) const { return elements_.count(index) != 0; }
    T& operator()(int16_t index) { return *elements_.at(index); }
    const T& operator()(int16_t index) const { return *elements_.at(index); }
    [[nodiscard]] int16_t ubound() const {
        return elements_.empty() ? -1 : elements_.rbegin()->first;
    }
    [[nodiscard]] int16_t lbound() const {
        return elements_.empty() ? 0 : elements_.begin()->first;
    }
    [[nodiscard]] size_t count() const { return elements_.size(); }
    [[nodiscard]] std::vector<int16_t> indices() const;

  private:
    Form& form_;
    std::string name_;
    std::map<int16_t, std::unique_ptr<T>> elements_;
};

// ---------------------------------------------------------------------------------------
// Forms

enum class BorderStyle : uint8_t { None, FixedSingle, FixedDialog };

enum class MouseButton : int32_t { Left = 1, Right = 2, Middle = 4 };

// Why a form is being unloaded.
enum class UnloadMode : int32_t { User = 0 /* close button */, Code = 1, App = 2 };

class Form {
  public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // Unique among all forms a run ever makes, also when a form is made anew after an unload.
    [[nodiscard]] uint64_t serial() const { return serial_; }
    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);

    // Outer position and size in twips.
    [[nodiscard]] float left() const { return left_; }
    [[nodiscard]] float top() const { return top_; }
    [[nodiscard]] float width() const { return width_; }
    [[nodiscard]] float height() const { return height_; }
    void move(float left, float top);
    void move(float left, float top, float width, float height);
    void setLeft(float v);
    void setTop(float v);
    void setWidth(float v);
    void setHeight(float v);
    // The inner area in twips: the outer size less the border and title bar.
    [[nodiscard]] float scaleWidth() const;
    [[nodiscard]] float scaleHeight() const;
    // A design size given for the inner area, as forms are designed: the outer size is
    // that plus the window's border and title bar, set when the form is loaded.
    void setDesignClientSize(float width, float height);

    [[nodiscard]] bool visible() const { return visible_; }
    // Modeless show: loads (already done by reference) and shows the form, centred on the
    // screen the first time when centerOnShow is set. A shown form becomes active.
    void show();
    void hide();
    void setFocus();
    [[nodiscard]] WindowHandle hWnd() const;

    [[nodiscard]] const Picture& icon() const { return icon_; }
    void setIcon(Picture p);

    // The persistent image, in pixels, of the form's inner area (kept when autoRedraw).
    [[nodiscard]] bool autoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on);
    // What cls() clears to and what shows beyond the image (Prop::Canvas).
    [[nodiscard]] Pixel backColor() const { return backColor_; }
    void setBackColor(Pixel c);
    Framebuffer& image() { return image_; }
    [[nodiscard]] const Framebuffer& image() const { return image_; }
    // Clears the persistent image to the back colour.
    void cls();
    // Draws a picture at (x, y) twips at its own size (SRCCOPY) through the clip region
    // selected with selectClip, or unclipped when none is selected.
    void paintPicture(const Picture& p, float x, float y);
    void selectClip(std::optional<std::vector<Rect>> banded);

    // The window's outline, banded rectangles in pixels relative to the window. False
    // when the window refused it; the form keeps its previous outline then.
    bool setWindowRgn(const std::vector<Rect>& banded);
    // The current outline; nullopt when the window has none (it is a plain rectangle).
    [[nodiscard]] const std::optional<std::vector<Rect>>& windowRgn() const { return shape_; }

    // Topmost above all non-topmost windows; also shows and activates the form without
    // moving or resizing it.
    void setTopMost();
    [[nodiscard]] bool topMost() const { return topMost_; }

    // The kind of window: its border, its task bar button and its close button. Set
    // before load as a rule; a change afterwards reaches the window as Prop::Style.
    [[nodiscard]] BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle b);
    [[nodiscard]] bool showInTaskbar() const { return showInTaskbar_; }
    void setShowInTaskbar(bool on);
    [[nodiscard]] bool closeButton() const { return closeButton_; }
    void setCloseButton(bool on);
    // Shown on every virtual desktop (workspace) of the window manager, not just the one
    // it was mapped on. Prop::Style.
    [[nodiscard]] bool allWorkspaces() const { return allWorkspaces_; }
    void setAllWorkspaces(bool on);
    // Read by the first show().
    [[nodiscard]] bool centerOnShow() const { return centerOnShow_; }
    void setCenterOnShow(bool on) { centerOnShow_ = on; }

    [[nodiscard]] const std::vector<Control*>& controls() const { return controls_; }

    // Events.
    std::function<void()> Load;
    std::function<void(bool& cancel, UnloadMode mode)> QueryUnload;
    std::function<void(MouseButton button, int32_t shift, float x, float y)> MouseDown;

    struct Peer {
        virtual ~Peer() = default;
    };
    std::unique_ptr<Peer> peer;

  private:
    friend class Control;
    friend class Application;
    friend struct InputAccess;
    friend void attachLate(Control& c);
    friend void detachEarly(Control& c);
    template <class T>
    friend class ControlArray;
    void registerControl(Control* c);
    void unregisterControl(Control* c);
    void changed(Prop p);
    void geometryChanged();

    std::string name_;
    uint64_t serial_;
    std::string caption_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
    bool shownOnce_ = false;
    bool autoRedraw_ = false;
    bool topMost_ = false;
    Picture icon_;
    Pixel backColor_ = rgb(240, 240, 240);
    BorderStyle borderStyle_ = BorderStyle::FixedSingle;
    bool showInTaskbar_ = true;
    bool centerOnShow_ = false;
    bool closeButton_ = true;
    bool allWorkspaces_ = false;
    Framebuffer image_;
    std::optional<std::vector<Rect>> clip_;
    std::optional<std::vector<Rect>> shape_;
    std::optional<std::pair<float, float>> designClient_;
    std::vector<Control*> controls_;
    bool attached_ = false;
};

// ---------------------------------------------------------------------------------------
// The application: loaded forms, the backend, ending the program.

class Application {
  public:
    explicit Application(Backend& backend);
    ~Application();
    static Application& current();
    Backend& backend() { return backend_; }

    // Loads the start-up form (its Load event runs) inside an event dispatch.
    template <class F>
    void start() {
        dispatch([] { (void)Application::current().ref<F>(); });
    }

    // The form of type F, loaded on first reference.
    template <class F>
    F& ref() {
        auto it = byType_.find(std::type_index(typeid(F)));
        if (it != byType_.end()) return static_cast<F&>(*it->second);
        auto owned = std::make_unique<F>();
        F& f = *owned;
        load(std::type_index(typeid(F)), std::move(owned));
        return f;
    }
    template <class F>
    [[nodiscard]] [[nodiscard]] bool isLoaded() const {
        return byType_.count(std::type_index(typeid(F))) != 0;
    }
    // The loaded forms, in load order.
    [[nodiscard]] std::vector<Form*> forms() const;
    // Runs QueryUnload; unless cancelled, the form disappears and the next reference loads
    // it anew with its design settings. Returns false when cancelled. Unloading the last
    // loaded form ends the program.
    bool unload(Form& f, UnloadMode mode = UnloadMode::Code);

    [[nodiscard]] bool ended() const { return ended_; }
    [[noreturn]] void end();

    // Runs a handler of the program. Every event a backend raises goes through here.
    void dispatch(const std::function<void()>& handler);
    // After a nested message loop (yield, message box, popup menu, folder picker): an
    // end requested meanwhile ends the caller too.
    void checkEnded();

    // The run's random numbers (Rnd); tests script choices with its inject().
    Random& random() { return random_; }

    // The form whose notification-area icon is shown (ShowTrayIcon), or null.
    [[nodiscard]] Form* trayOwner() const { return trayOwner_; }
    void setTrayOwner(Form* f) { trayOwner_ = f; }

  private:
    void load(std::type_index type, std::unique_ptr<Form> form);

    Backend& backend_;
    std::map<std::type_index, Form*> byType_;
    std::vector<std::unique_ptr<Form>> loaded_;
    std::vector<std::unique_ptr<Form>> graveyard_;  // unloaded forms, freed between events
    int dispatchDepth_ = 0;
    bool ended_ = false;
    Random random_;
    Form* trayOwner_ = nullptr;
};

// The exception that carries End() out of the program's handlers; only the toolkit
// catches it, at the event dispatch.
struct EndProgram {};

template <class F>
F& Ref() {
    return Application::current().ref<F>();
}

// ---------------------------------------------------------------------------------------
// Run-time functions

[[noreturn]] void End();
void DoEvents();  // yield to the message loop once
// Yield inside a long piece of work: the loop runs often enough for the desktop to stay
// alive, not necessarily at every call (see Backend::yieldDuringWork).
void YieldDuringWork();
// Modal, OK button only; the caption is the application title "PAKILO" when none is given.
void MsgBox(const std::string& text, const std::string& caption = "PAKILO");
// Shows the children of `root` as a popup menu at the mouse position; the chosen item's
// Click runs before this returns.
void PopupMenu(Form& owner, Menu& root);
// The folder-browse dialog with `initial` selected; the chosen folder's full path or ""
// when cancelled.
std::string BrowseForFolder(WindowHandle owner, const std::string& initial,
                            const std::string& title);
float Rnd();

struct ScreenInfo {
    float twipsPerPixelX;
    float twipsPerPixelY;
    float width;   // twips
    float height;  // twips
};
ScreenInfo Screen();
int32_t TwipsToPixelsX(double twips);
int32_t TwipsToPixelsY(double twips);

// The program folder (no trailing "\" except at a root) and the executable's base name.
std::string AppPath();
std::string AppExeName();
// The running executable's full path.
std::string AppExeFile();

// The desktop, for the window helpers. No window gives 0, "" and (0, 0, 0, 0).
WindowHandle GetForegroundWindow();
void SetForegroundWindow(WindowHandle w);
std::string WindowTitle(WindowHandle w);  // UTF-8, whole
Rect WindowRect(WindowHandle w);          // outer rectangle in screen pixels
int32_t WorkAreaHeightPx();               // the floor of the work area, in pixels
void KeybdEvent(uint8_t vk, bool keyUp);  // a synthetic key event
Pixel SystemColor(int index);             // 4: the menu colour
const Capabilities& Caps();

// A monitor of the desktop, in screen pixels: its whole rectangle and the part of it that
// windows may use (less the task bars and docks on it).
struct MonitorInfo {
    Rect area;
    Rect workArea;
    bool operator==(const MonitorInfo&) const = default;
};
// The monitors, the primary first. Never empty: a desktop that tells of none has one, the
// screen with the work area's floor.
std::vector<MonitorInfo> Monitors();
// The monitor that holds most of a rectangle; for one that touches none, the nearest.
MonitorInfo MonitorOfRect(const std::vector<MonitorInfo>& monitors, const Rect& r);

// The program's icon in the desktop's notification area (the tray). One per program,
// owned by `owner`: unloading that form takes the icon away. Opening the icon (either
// mouse button) runs `menu`'s Opening event, then shows `menu`'s visible children as a
// menu; the chosen item's Click runs as an event of its own. false when the desktop has no
// notification area (no tray host runs); everything else works as before then.
bool ShowTrayIcon(Form& owner, Menu& menu, const Picture& icon, const std::string& tip);
void RemoveTrayIcon();

// Starting with the user's session: an entry that the desktop starts at login (an XDG
// autostart entry, a shortcut in the Startup folder) naming the running executable. The
// state is what exists on the disk, read afresh at every call; false when the entry could
// not be written or removed.
bool StartsWithSession();
bool SetStartWithSession(bool on);

// ---------------------------------------------------------------------------------------
// The backend interface. A backend mirrors the model on its desktop and reports the
// user's actions through tk::input.

struct NonClient {
    int32_t width = 0;   // pixels the border adds to the inner width
    int32_t height = 0;  // pixels the title bar and border add to the inner height
};

class Backend {
  public:
    virtual ~Backend() = default;
    [[nodiscard]] virtual const Capabilities& capabilities() const = 0;

    virtual std::string programFolder() = 0;
    virtual std::string exeBaseName() = 0;
    virtual std::string executablePath() = 0;

    virtual float twipsPerPixelX() = 0;
    virtual float twipsPerPixelY() = 0;
    virtual int32_t screenWidthPx() = 0;
    virtual int32_t screenHeightPx() = 0;
    virtual int32_t workAreaHeightPx() = 0;
    virtual Pixel systemColor(int index) = 0;

    // The monitors in screen pixels, the primary first; empty: one, the screen.
    virtual std::vector<MonitorInfo> monitors() = 0;

    virtual WindowHandle foregroundWindow() = 0;
    virtual bool windowTitle(WindowHandle w, std::string& utf8) = 0;  // false when gone
    virtual bool windowRect(WindowHandle w, Rect& px) = 0;            // false when gone
    virtual void setForegroundWindow(WindowHandle w) = 0;
    virtual void keyEvent(uint8_t vk, bool keyUp) = 0;

    // A form and its controls come into being (hidden), change, and go away. A timer's
    // interval or running state arrives as update(timer, Interval / Enabled).
    virtual void attach(Form& f) = 0;
    virtual void attach(Control& c) = 0;
    virtual void update(Form& f, Prop p) = 0;
    virtual void update(Control& c, Prop p) = 0;
    virtual void detach(Control& c) = 0;
    virtual void detach(Form& f) = 0;
    virtual WindowHandle windowHandle(const Form& f) = 0;
    virtual NonClient nonClient(const Form& f) = 0;
    // Gives the window its outline (banded, pixels relative to the window); false when
    // the window system refuses it.
    virtual bool setWindowShape(Form& f, const std::vector<Rect>& banded) = 0;
    // Raises the form above all non-topmost windows, shows and activates it.
    virtual void setTopMost(Form& f) = 0;
    virtual void activate(Form& f) = 0;

    virtual void messageBox(const std::string& text, const std::string& caption) = 0;
    // The chosen item or null when the menu was dismissed. Runs the loop meanwhile.
    virtual Menu* popupMenu(Form& owner, Menu& root) = 0;
    virtual std::string browseForFolder(WindowHandle owner, const std::string& initial,
                                        const std::string& title) = 0;

    // The notification-area icon (see tk::ShowTrayIcon). The backend shows `menu` when the
    // user opens the icon and reports through input::trayMenuOpening and trayItemChosen.
    // Showing again replaces icon, tip and menu. false when there is no notification area.
    virtual bool showTrayIcon(Form& owner, Menu& menu, const Picture& icon,
                              const std::string& tip) = 0;
    virtual void removeTrayIcon() = 0;
    // The session's start entry (see tk::StartsWithSession).
    virtual bool startsWithSession() = 0;
    virtual bool setStartWithSession(bool on) = 0;

    virtual void doEvents() = 0;
    // A yield between the small steps of a long piece of work (a picture's rows). Where one
    // turn of the loop costs as much as a step, a backend may answer most of them without
    // running the loop, as long as it still runs every few milliseconds.
    virtual void yieldDuringWork() { doEvents(); }
    // The message loop, until quit() is called.
    virtual void run() = 0;
    virtual void quit() = 0;
};

// What a backend reports. Each entry point dispatches the program's event (or does
// nothing once the program has ended).
namespace input {
void timerFired(Timer& t);
void mouseDown(Form& f, MouseButton b, int32_t shift, float xTwips, float yTwips);
void closeRequested(Form& f);  // the close button, Alt+F4, or a close from outside
void formMoved(Form& f, float leftTwips, float topTwips);
void buttonClicked(CommandButton& b);
// The user edited a text box: the new text and the caret after the edit.
void textEdited(TextBox& t, std::string text, int32_t caret);
void caretMoved(TextBox& t, int32_t caret);
void optionClicked(OptionButton& o);
void checkClicked(CheckBox& c);  // toggles 0 <-> 1
void comboPicked(ComboBox& c, int32_t index);
void comboEdited(ComboBox& c, std::string text);
// The user opened the notification-area icon's menu: its root's Opening runs.
void trayMenuOpening(Menu& root);
// The user chose an item of the notification-area icon's menu: its Click runs.
void trayItemChosen(Menu& item);
}  // namespace input

// The text a control shows: a caption, or a text box's or combo box's text; null for the
// kinds that show none.
const std::string* ShownText(const Control& c);

// Characters (not bytes) of a UTF-8 text.
int32_t CharCount(const std::string& utf8);
// Removes the character at a 0-based character position.
std::string EraseChar(const std::string& utf8, int32_t charIndex);

}  // namespace tk

#include "toolkit/control_array.inl"
