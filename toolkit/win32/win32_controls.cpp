// Controls as child windows of their form: which window class each kind takes, and how the
// model's changes reach it. Positions are twips relative to the container, made pixels
// relative to the form's inner area; every control is a direct child of its form so that
// its notifications reach the form's procedure.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

namespace {

ControlPeer* peerOf(const Control& c) {
    return static_cast<ControlPeer*>(c.peer.get());
}

// Pixels a combo box's list drops below its edit field.
constexpr int kComboListPx = 160;

struct WindowKind {
    const wchar_t* cls = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
};

WindowKind windowKindOf(const Control& c) {
    switch (c.kind()) {
        case ControlKind::Label: {
            const auto& l = static_cast<const Label&>(c);
            DWORD s = l.alignment() == Align::Center  ? SS_CENTER
                      : l.alignment() == Align::Right ? SS_RIGHT
                      : l.wordWrap()                  ? SS_LEFT
                                                      : SS_LEFTNOWORDWRAP;
            return {L"STATIC", static_cast<DWORD>(s | SS_NOPREFIX), 0};
        }
        case ControlKind::TextBox:
            return {L"EDIT", static_cast<DWORD>(ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP),
                    WS_EX_CLIENTEDGE};
        // Radio buttons and check boxes are not automatic: the model decides their state.
        case ControlKind::OptionButton:
            return {L"BUTTON", static_cast<DWORD>(BS_RADIOBUTTON | WS_TABSTOP), 0};
        case ControlKind::CheckBox:
            return {L"BUTTON", static_cast<DWORD>(BS_3STATE | WS_TABSTOP), 0};
        case ControlKind::ComboBox:
            return {L"COMBOBOX",
                    static_cast<DWORD>(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP),
                    0};
        case ControlKind::CommandButton: {
            const bool def = static_cast<const CommandButton&>(c).isDefault();
            return {L"BUTTON",
                    static_cast<DWORD>((def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP), 0};
        }
        case ControlKind::Frame:
            return {L"BUTTON", static_cast<DWORD>(BS_GROUPBOX),
                    static_cast<DWORD>(WS_EX_TRANSPARENT)};
        case ControlKind::PictureBox:
        case ControlKind::ImageBox: {
            const bool border = static_cast<const PictureBox&>(c).border();
            return {L"STATIC", static_cast<DWORD>(SS_OWNERDRAW),
                    border ? WS_EX_CLIENTEDGE : DWORD{0}};
        }
        default:
            return {};  // lines, timers, lists and menus have no window
    }
}

// The control's corner relative to the form's inner area: containers add their corners.
POINT cornerPx(const Control& c) {
    float x = c.left();
    float y = c.top();
    for (const Control* k = c.container(); k != nullptr; k = k->container()) {
        x += k->left();
        y += k->top();
    }
    return {TwipsToPixelsX(x), TwipsToPixelsY(y)};
}

}  // namespace

ControlPeer::~ControlPeer() {
    DestroyPeerWindow(hwnd);
    if (font != nullptr) DeleteObject(font);
    if (brush != nullptr) DeleteObject(brush);
    if (icon != nullptr) DestroyIcon(icon);
}

HWND Win32Backend::hwndOf(const Control& c) {
    const ControlPeer* p = peerOf(c);
    return p == nullptr ? nullptr : p->hwnd;
}

void Win32Backend::attach(Control& c) {
    auto owned = std::make_unique<ControlPeer>();
    ControlPeer& p = *owned;
    p.control = &c;
    c.peer = std::move(owned);
    if (c.kind() == ControlKind::Timer) {
        updateTimer(static_cast<Timer&>(c), p);
        return;
    }
    HWND parent = hwndOf(c.form());
    if (parent == nullptr) return;
    createControlWindow(c, p, parent);
    if (c.kind() == ControlKind::Line) InvalidateRect(parent, nullptr, TRUE);
}

void Win32Backend::createControlWindow(Control& c, ControlPeer& p, HWND parent) {
    const WindowKind k = windowKindOf(c);
    if (k.cls == nullptr) return;
    const UINT id = nextControlId_++;
    p.hwnd = CreateWindowExW(k.exStyle, k.cls, L"", k.style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0,
                             0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                             instance_, nullptr);
    if (p.hwnd == nullptr) return;
    SetWindowLongPtrW(p.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
    // A frame is drawn beneath the controls it holds.
    if (c.kind() == ControlKind::Frame) {
        SetWindowPos(p.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (c.kind() == ControlKind::TextBox) SetWindowSubclass(p.hwnd, EditProc, 1, 0);
    applyFont(c, p);
    applyText(c, p);
    applyValue(c, p);
    if (c.kind() == ControlKind::ComboBox) applyItems(static_cast<ComboBox&>(c), p);
    if (c.kind() == ControlKind::PictureBox || c.kind() == ControlKind::ImageBox) {
        applyGraphic(static_cast<PictureBox&>(c), p);
    }
    EnableWindow(p.hwnd, c.enabled());
    placeControl(c);
    updateVisibility(c);
}

void Win32Backend::placeControl(Control& c) {
    ControlPeer* p = peerOf(c);
    if (p == nullptr || p->hwnd == nullptr) return;
    const POINT at = cornerPx(c);
    int w = std::max(0, TwipsToPixelsX(c.width()));
    int h = std::max(0, TwipsToPixelsY(c.height()));
    if (c.kind() == ControlKind::ComboBox) h += kComboListPx;
    SetWindowPos(p->hwnd, nullptr, at.x, at.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.kind() == ControlKind::ComboBox) fitComboHeight(c, *p);
}

// A combo box is as tall as its font makes its edit field, not as designed: set the field's
// height so that the closed box is exactly the design height (it would touch what lies
// below otherwise).
void Win32Backend::fitComboHeight(Control& c, ControlPeer& p) {
    const int want = std::max(0, TwipsToPixelsY(c.height()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        RECT r{};
        if (!GetWindowRect(p.hwnd, &r)) return;
        const int now = r.bottom - r.top;
        if (now == want) return;
        const LRESULT field = SendMessageW(p.hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
        if (field == CB_ERR) return;
        const int next = static_cast<int>(field) + want - now;
        if (next < 1) return;
        SendMessageW(p.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), next);
    }
}

void Win32Backend::updateVisibility(Control& c) {
    ControlPeer* p = peerOf(c);
    if (p != nullptr && p->hwnd != nullptr) ShowWindow(p->hwnd, c.shown() ? SW_SHOWNA : SW_HIDE);
}

// The forms are laid out for the Japanese system's dialog font, MS UI Gothic at 9 points:
// every control without a font of its own gets it, at the screen's dpi.
constexpr wchar_t kDialogFace[] = L"MS UI Gothic";
constexpr float kDialogPoints = 9.0f;

// The faces that stand in for the home platform's fonts are a little wider and their lines
// a little higher: a caption the home font just fits into its label would lose its last
// characters or its last line. Such a caption gets its font a little narrower (one line at
// most a tenth too wide) or a little lower (a label of several lines), never more.
HFONT Win32Backend::fitLabelFont(const Label& l, HFONT font, int height,
                                 const std::function<HFONT(int, int)>& create) {
    const std::wstring text = Widen(l.caption());
    const int boxW = TwipsToPixelsX(l.width());
    const int boxH = TwipsToPixelsY(l.height());
    if (text.empty() || boxW <= 0 || boxH <= 0) return font;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return font;
    auto measure = [&](HFONT f, bool wrap, TEXTMETRICW& tm) {
        HGDIOBJ old = SelectObject(dc, f);
        GetTextMetricsW(dc, &tm);
        RECT r{0, 0, boxW, 0};
        DrawTextW(
            dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE));
        SelectObject(dc, old);
        return r;
    };
    TEXTMETRICW tm{};
    const RECT one = measure(font, false, tm);
    const int em = -height;
    const int lineW = one.right - one.left;
    if (boxH < 2 * em) {
        // One line: narrower, when a tenth is enough.
        if (lineW > boxW && lineW * 10 <= boxW * 11 && tm.tmAveCharWidth > 0) {
            for (int w = tm.tmAveCharWidth * boxW / lineW; w > 0; --w) {
                HFONT narrow = create(height, w);
                if (narrow == nullptr) break;
                TEXTMETRICW ntm{};
                const RECT r = measure(narrow, false, ntm);
                if (r.right - r.left <= boxW || w * 10 < tm.tmAveCharWidth * 9) {
                    DeleteObject(font);
                    font = narrow;
                    break;
                }
                DeleteObject(narrow);
            }
        }
    } else if (l.wordWrap()) {
        // Several lines: lower, until the last line is inside the label.
        for (int h = height; h <= height + 3 && h < 0; ++h) {
            HFONT lower = h == height ? font : create(h, 0);
            if (lower == nullptr) break;
            TEXTMETRICW ltm{};
            const RECT r = measure(lower, true, ltm);
            const bool fits = r.bottom - r.top - ltm.tmInternalLeading <= boxH;
            if (lower == font && fits) break;
            if (lower != font && (fits || h == height + 3)) {
                DeleteObject(font);
                font = lower;
            } else if (lower != font) {
                DeleteObject(lower);
            }
            if (fits) break;
        }
    }
    ReleaseDC(nullptr, dc);
    return font;
}

void Win32Backend::applyFont(Control& c, ControlPeer& p) {
    const Font* own = nullptr;
    if (c.kind() == ControlKind::Label) own = &static_cast<Label&>(c).font();
    const bool named = own != nullptr && !own->name.empty();
    const std::wstring face = named ? Widen(own->name) : std::wstring(kDialogFace);
    const float points = own != nullptr && own->size > 0 ? own->size : kDialogPoints;
    const bool bold = own != nullptr && own->bold;
    // A Japanese face name asks for the Japanese character set, as the forms give it.
    const bool japanese =
        std::any_of(face.begin(), face.end(), [](wchar_t ch) { return ch > 0x7f; });
    const BYTE charset = !named || japanese ? BYTE{SHIFTJIS_CHARSET} : BYTE{DEFAULT_CHARSET};
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    const int height = -MulDiv(static_cast<int>(points * 10.0f + 0.5f), dpi, 720);
    auto create = [&](int h, int w) {
        return CreateFontW(h, w, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           face.c_str());
    };
    HFONT made = create(height, 0);
    if (made != nullptr && c.kind() == ControlKind::Label) {
        made = fitLabelFont(static_cast<Label&>(c), made, height, create);
    }
    HGDIOBJ use = made != nullptr ? static_cast<HGDIOBJ>(made) : GetStockObject(DEFAULT_GUI_FONT);
    SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(use), TRUE);
    if (p.font != nullptr) DeleteObject(p.font);
    p.font = made;
}

void Win32Backend::applyText(Control& c, ControlPeer& p) {
    const std::string* text = ShownText(c);
    if (text == nullptr) return;
    if (c.kind() == ControlKind::Label) applyFont(c, p);  // the font is fitted to the caption
    const std::wstring wide = Widen(*text);
    // The program's own text raises no EN_CHANGE of ours: the model has run Change already.
    ++p.settingText;
    SetWindowTextW(p.hwnd, wide.c_str());
    if (c.kind() == ControlKind::TextBox) {
        const size_t at = UnitsOfChars(wide, static_cast<TextBox&>(c).selStart());
        SendMessageW(p.hwnd, EM_SETSEL, at, static_cast<LPARAM>(at));
    }
    --p.settingText;
}

void Win32Backend::applyValue(Control& c, ControlPeer& p) {
    if (c.kind() == ControlKind::OptionButton) {
        const bool on = static_cast<OptionButton&>(c).value();
        SendMessageW(p.hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (c.kind() == ControlKind::CheckBox) {
        const int32_t v = static_cast<CheckBox&>(c).value();
        const WPARAM state = v == 1 ? BST_CHECKED : v == 2 ? BST_INDETERMINATE : BST_UNCHECKED;
        SendMessageW(p.hwnd, BM_SETCHECK, state, 0);
    }
}

void Win32Backend::applyItems(ComboBox& c, ControlPeer& p) {
    ++p.settingText;
    SendMessageW(p.hwnd, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < c.listCount(); ++i) {
        const std::wstring item = Widen(c.list(i));
        SendMessageW(p.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SetWindowTextW(p.hwnd, Widen(c.text()).c_str());
    --p.settingText;
}

void Win32Backend::applyGraphic(PictureBox& c, ControlPeer& p) {
    if (p.icon != nullptr) DestroyIcon(p.icon);
    p.icon = nullptr;
    const Picture& pic = c.picture();
    if (pic && pic->isIcon()) {
        const std::vector<uint8_t>& b = pic->iconBytes;
        const int want = pic->image.width > 0 ? pic->image.width : 32;
        const int offset = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(b.data()), TRUE, want,
                                                       want, LR_DEFAULTCOLOR);
        if (offset > 0 && static_cast<size_t>(offset) < b.size()) {
            p.icon = CreateIconFromResourceEx(const_cast<PBYTE>(b.data()) + offset,
                                              static_cast<DWORD>(b.size() - offset), TRUE,
                                              0x00030000, want, want, LR_DEFAULTCOLOR);
            p.iconW = p.iconH = want;
        }
    }
    InvalidateRect(p.hwnd, nullptr, TRUE);
}

void Win32Backend::update(Control& c, Prop prop) {
    ControlPeer* p = peerOf(c);
    if (p == nullptr) return;
    if (c.kind() == ControlKind::Timer) {
        if (prop == Prop::Interval || prop == Prop::Enabled)
            updateTimer(static_cast<Timer&>(c), *p);
        return;
    }
    if (c.kind() == ControlKind::Line) {
        if (HWND parent = hwndOf(c.form())) InvalidateRect(parent, nullptr, TRUE);
        return;
    }
    if (p->hwnd == nullptr) return;
    switch (prop) {
        case Prop::Geometry:
            placeControl(c);
            // Controls inside a frame move with it.
            for (Control* k : c.form().controls()) {
                for (Control* in = k->container(); in != nullptr; in = in->container()) {
                    if (in == &c) placeControl(*k);
                }
            }
            break;
        case Prop::Visible:
            updateVisibility(c);
            for (Control* k : c.form().controls()) {
                for (Control* in = k->container(); in != nullptr; in = in->container()) {
                    if (in == &c) updateVisibility(*k);
                }
            }
            break;
        case Prop::Enabled:
            EnableWindow(p->hwnd, c.enabled());
            break;
        case Prop::Caption:
        case Prop::Text:
            applyText(c, *p);
            break;
        case Prop::Caret:
            if (c.kind() == ControlKind::TextBox) {
                const std::wstring wide = Widen(static_cast<TextBox&>(c).text());
                const size_t at = UnitsOfChars(wide, static_cast<TextBox&>(c).selStart());
                SendMessageW(p->hwnd, EM_SETSEL, at, static_cast<LPARAM>(at));
            }
            break;
        case Prop::Value:
            applyValue(c, *p);
            break;
        case Prop::Items:
            if (c.kind() == ControlKind::ComboBox) applyItems(static_cast<ComboBox&>(c), *p);
            break;
        case Prop::Graphic:
            if (c.kind() == ControlKind::PictureBox || c.kind() == ControlKind::ImageBox) {
                applyGraphic(static_cast<PictureBox&>(c), *p);
            }
            break;
        case Prop::Style: {
            // Alignment, word wrap, the default button and the border are window styles.
            const WindowKind k = windowKindOf(c);
            const LONG_PTR keep =
                GetWindowLongPtrW(p->hwnd, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED);
            SetWindowLongPtrW(p->hwnd, GWL_STYLE,
                              static_cast<LONG_PTR>(k.style | WS_CHILD | WS_CLIPSIBLINGS) | keep);
            SetWindowLongPtrW(p->hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(k.exStyle));
            SetWindowPos(
                p->hwnd, nullptr, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            applyFont(c, *p);
            InvalidateRect(p->hwnd, nullptr, TRUE);
            break;
        }
        default:
            break;
    }
}

void Win32Backend::detach(Control& c) {
    ControlPeer* p = peerOf(c);
    if (p == nullptr) return;
    if (p->timerId != 0) {
        KillTimer(timerWindow_, p->timerId);
        timers_.erase(p->timerId);
    }
    if (c.kind() == ControlKind::Line) {
        if (HWND parent = hwndOf(c.form())) InvalidateRect(parent, nullptr, TRUE);
    }
    c.peer.reset();
}

// ---- The user's actions on controls, and the controls that paint themselves -------------

namespace {

ControlPeer* peerOfWindow(HWND h) {
    return h == nullptr ? nullptr
                        : reinterpret_cast<ControlPeer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

std::wstring windowText(HWND h) {
    const int len = GetWindowTextLengthW(h);
    if (len <= 0) return {};
    std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
    const int n = GetWindowTextW(h, buf.data(), len + 1);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

// The caret of an edit control in characters.
int32_t caretOf(HWND edit, const std::wstring& text) {
    DWORD start = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return CharsInUnits(text, start);
}

COLORREF colorRef(Pixel p) {
    return RGB(red(p), green(p), blue(p));
}

}  // namespace

// The caret moves without an edit (arrow keys, a click): the model keeps up.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
    try {
        if (msg == WM_KEYUP || msg == WM_LBUTTONUP) {
            ControlPeer* p = peerOfWindow(hwnd);
            if (p != nullptr && p->control->kind() == ControlKind::TextBox) {
                auto& t = static_cast<TextBox&>(*p->control);
                input::caretMoved(t, caretOf(hwnd, Widen(t.text())));
            }
        } else if (msg == WM_NCDESTROY) {
            RemoveWindowSubclass(hwnd, EditProc, 1);
        }
    } catch (...) {
        // Nothing may unwind into the system's edit control.
    }
    return r;
}

void Win32Backend::onCommand(FormPeer&, WPARAM wp, LPARAM lp) {
    HWND child = reinterpret_cast<HWND>(lp);
    ControlPeer* p = peerOfWindow(child);
    if (p == nullptr) return;
    Control& c = *p->control;
    const UINT code = HIWORD(wp);
    switch (c.kind()) {
        case ControlKind::CommandButton:
            if (code == BN_CLICKED) input::buttonClicked(static_cast<CommandButton&>(c));
            break;
        case ControlKind::OptionButton:
            if (code == BN_CLICKED) input::optionClicked(static_cast<OptionButton&>(c));
            break;
        case ControlKind::CheckBox:
            if (code == BN_CLICKED) input::checkClicked(static_cast<CheckBox&>(c));
            break;
        case ControlKind::TextBox:
            if (code == EN_CHANGE && p->settingText == 0) {
                const std::wstring text = windowText(child);
                input::textEdited(static_cast<TextBox&>(c), Narrow(text), caretOf(child, text));
            }
            break;
        case ControlKind::ComboBox: {
            if (p->settingText != 0) break;
            auto& combo = static_cast<ComboBox&>(c);
            // A pick in the open list arrives as SELCHANGE then SELENDOK: report it once,
            // at SELENDOK; with the list closed (arrow keys) SELCHANGE is the pick.
            const bool dropped = SendMessageW(child, CB_GETDROPPEDSTATE, 0, 0) != 0;
            if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped)) {
                const LRESULT i = SendMessageW(child, CB_GETCURSEL, 0, 0);
                if (i != CB_ERR && static_cast<int32_t>(i) != combo.listIndex()) {
                    input::comboPicked(combo, static_cast<int32_t>(i));
                }
            } else if (code == CBN_EDITCHANGE) {
                input::comboEdited(combo, Narrow(windowText(child)));
            }
            break;
        }
        default:
            break;
    }
}

LRESULT Win32Backend::onCtlColor(FormPeer& fp, HDC dc, HWND child) {
    ControlPeer* p = peerOfWindow(child);
    Pixel back = fp.form->backColor();
    bool transparent = false;
    if (p != nullptr && p->control->kind() == ControlKind::Label) {
        const auto& l = static_cast<const Label&>(*p->control);
        transparent = l.transparent();
        if (!transparent) back = l.backColor();
    }
    SetBkColor(dc, colorRef(back));
    // A see-through label shows what lies beneath it, the form's plain back colour: a
    // null brush would leave the clipped-out area unpainted.
    if (transparent) SetBkMode(dc, TRANSPARENT);
    if (p == nullptr) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    if (p->brush == nullptr || p->brushColor != back) {
        if (p->brush != nullptr) DeleteObject(p->brush);
        p->brush = CreateSolidBrush(colorRef(back));
        p->brushColor = back;
    }
    return reinterpret_cast<LRESULT>(p->brush);
}

void Win32Backend::onDrawItem(const DRAWITEMSTRUCT& di) {
    ControlPeer* p = peerOfWindow(di.hwndItem);
    if (p == nullptr) return;
    const auto& box = static_cast<const PictureBox&>(*p->control);
    HBRUSH back = CreateSolidBrush(colorRef(box.backColor()));
    if (back != nullptr) {
        FillRect(di.hDC, &di.rcItem, back);
        DeleteObject(back);
    }
    const Picture& pic = box.picture();
    if (!pic) return;
    if (p->icon != nullptr) {
        DrawIconEx(di.hDC, 0, 0, p->icon, p->iconW, p->iconH, 0, nullptr, DI_NORMAL);
        return;
    }
    const Image& img = pic->image;
    if (img.empty()) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = img.width;
    bi.bmiHeader.biHeight = -img.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At the picture's own size from the top-left corner, as the picture box shows it.
    StretchDIBits(di.hDC, 0, 0, img.width, img.height, 0, 0, img.width, img.height,
                  img.pixels.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace tk::win32
