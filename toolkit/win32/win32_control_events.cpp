// What the user does to a control, reported through tk::input, and how the owner-drawn and
// coloured controls paint themselves.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "toolkit/win32/win32_backend.h"
#include "toolkit/win32/win32_text.h"

namespace tk::win32 {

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
