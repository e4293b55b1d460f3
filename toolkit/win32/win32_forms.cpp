// Forms as top-level windows: creation, placement, outline, and presenting the persistent
// image.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "toolkit/layout_order.h"
#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

extern const wchar_t kFormClass[];

namespace {

FormPeer* peerOf(const Form& f) {
    return static_cast<FormPeer*>(f.peer.get());
}

DWORD styleOf(const Form& f) {
    if (f.borderStyle() == BorderStyle::None) return WS_POPUP | WS_CLIPCHILDREN;
    return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

// Only the borderless mascot is a tool window: it never takes a task or the keyboard. A form
// with a border and a caption is an ordinary window with its icon in the title bar, which
// the window manager activates and closes like any other; one without a task bar button is
// kept off the bar by its owner (ownerFor), not by becoming a tool window.
DWORD exStyleOf(const Form& f) {
    if (f.borderStyle() == BorderStyle::None) {
        return WS_EX_TOOLWINDOW | WS_EX_TOPMOST | (f.showInTaskbar() ? WS_EX_APPWINDOW : 0);
    }
    DWORD ex = f.showInTaskbar() ? WS_EX_APPWINDOW : 0;
    if (f.borderStyle() == BorderStyle::FixedDialog) ex |= WS_EX_DLGMODALFRAME;
    return ex;
}

RECT outerRectPx(const Form& f) {
    const int32_t l = TwipsToPixelsX(f.left());
    const int32_t t = TwipsToPixelsY(f.top());
    return {l, t, l + std::max(0, TwipsToPixelsX(f.width())),
            t + std::max(0, TwipsToPixelsY(f.height()))};
}

}  // namespace

// An owned window has no task bar button of its own.
HWND Win32Backend::ownerFor(const Form& f) const {
    if (f.borderStyle() == BorderStyle::None || f.showInTaskbar()) return nullptr;
    return ownerWindow_;
}

void DestroyPeerWindow(HWND hwnd) {
    if (hwnd == nullptr) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

FormPeer::~FormPeer() {
    DestroyPeerWindow(hwnd);
    for (const auto& [key, k] : kept) DeleteObject(k.dib);
    if (scratch != nullptr) DeleteObject(scratch);
    if (icon != nullptr) DestroyIcon(icon);
    if (backBrush != nullptr) DeleteObject(backBrush);
}

HWND Win32Backend::hwndOf(const Form& f) {
    const FormPeer* p = peerOf(f);
    return p == nullptr ? nullptr : p->hwnd;
}

void Win32Backend::attach(Form& f) {
    auto owned = std::make_unique<FormPeer>();
    FormPeer& p = *owned;
    p.form = &f;
    p.hwnd = CreateWindowExW(exStyleOf(f), kFormClass, Widen(f.caption()).c_str(), styleOf(f), 0, 0,
                             0, 0, ownerFor(f), nullptr, instance_, &p);
    if (p.hwnd == nullptr) return;  // the form stays without a window; its state still works
    SetWindowLongPtrW(p.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
    applyCloseButton(p);
    f.peer = std::move(owned);
    forms_.push_back(&p);
    placeForm(p);
    applyIcon(p);
    if (f.visible()) {
        applyTabOrder(f);
        ShowWindow(p.hwnd, SW_SHOW);
    }
}

void Win32Backend::detach(Form& f) {
    FormPeer* p = peerOf(f);
    if (p == nullptr) return;
    forms_.erase(std::remove(forms_.begin(), forms_.end(), p), forms_.end());
    f.peer.reset();
}

WindowHandle Win32Backend::windowHandle(const Form& f) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(hwndOf(f)));
}

NonClient Win32Backend::nonClient(const Form& f) {
    RECT r{0, 0, 0, 0};
    if (!AdjustWindowRectEx(&r, styleOf(f), FALSE, exStyleOf(f))) return {};
    return {r.right - r.left, r.bottom - r.top};
}

void Win32Backend::placeForm(FormPeer& p) {
    p.geometryPending = false;
    const RECT r = outerRectPx(*p.form);
    if (p.placedOnce && EqualRect(&r, &p.placed)) return;  // nothing changed: no request
    p.placed = r;
    p.placedOnce = true;
    SetWindowPos(p.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// The keyboard walks the children in their stacking order: stack them as the form reads,
// frames beneath everything (they are drawn under the controls they hold).
void Win32Backend::applyTabOrder(Form& f) {
    HWND after = HWND_TOP;
    std::vector<HWND> frames;
    for (Control* c : LayoutOrder(f)) {
        HWND h = hwndOf(*c);
        if (h == nullptr) continue;
        if (c->kind() == ControlKind::Frame) {
            frames.push_back(h);
            continue;
        }
        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = h;
    }
    for (HWND h : frames) {
        SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void Win32Backend::applyCloseButton(FormPeer& p) {
    if (HMENU sys = GetSystemMenu(p.hwnd, FALSE)) {
        EnableMenuItem(sys, SC_CLOSE, p.form->closeButton() ? MF_ENABLED : MF_GRAYED);
    }
}

// The kind of window changed after it was made: the new styles and a new frame.
void Win32Backend::applyStyle(FormPeer& p) {
    const LONG_PTR keep = GetWindowLongPtrW(p.hwnd, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(p.hwnd, GWL_STYLE, static_cast<LONG_PTR>(styleOf(*p.form)) | keep);
    SetWindowLongPtrW(p.hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyleOf(*p.form)));
    SetWindowLongPtrW(p.hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerFor(*p.form)));
    SetWindowPos(p.hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    applyCloseButton(p);
}

void Win32Backend::applyIcon(FormPeer& p) {
    HICON old = p.icon;
    p.icon = nullptr;
    const Picture& pic = p.form->icon();
    if (pic && pic->isIcon()) {
        const std::vector<uint8_t>& b = pic->iconBytes;
        // The image of the directory that suits a 32 x 32 icon, made from its bytes.
        const int offset =
            LookupIconIdFromDirectoryEx(const_cast<PBYTE>(b.data()), TRUE, 32, 32, LR_DEFAULTCOLOR);
        if (offset > 0 && static_cast<size_t>(offset) < b.size()) {
            p.icon = CreateIconFromResourceEx(const_cast<PBYTE>(b.data()) + offset,
                                              static_cast<DWORD>(b.size() - offset), TRUE,
                                              0x00030000, 32, 32, LR_DEFAULTCOLOR);
        }
    }
    SendMessageW(p.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(p.icon));
    SendMessageW(p.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(p.icon));
    if (old != nullptr) DestroyIcon(old);
}

void Win32Backend::update(Form& f, Prop p) {
    FormPeer* fp = peerOf(f);
    if (fp == nullptr) return;
    switch (p) {
        case Prop::Geometry:
            if (f.borderStyle() == BorderStyle::None && IsWindowVisible(fp->hwnd)) {
                // A tick sets the height, the width and the place one after the other: the
                // window gets them in one move, with the frame that goes with them.
                fp->geometryPending = true;
                postPresent(*fp);
                break;
            }
            placeForm(*fp);
            break;
        case Prop::Visible:
            if (fp->geometryPending) placeForm(*fp);
            if (f.visible()) applyTabOrder(f);
            ShowWindow(fp->hwnd, f.visible() ? SW_SHOW : SW_HIDE);
            // Hidden while another picture set loads: the kept frames are of the old one.
            if (!f.visible()) dropFrames(*fp);
            break;
        case Prop::Caption:
            SetWindowTextW(fp->hwnd, Widen(f.caption()).c_str());
            break;
        case Prop::Icon:
            applyIcon(*fp);
            break;
        case Prop::Style:
            applyStyle(*fp);
            break;
        case Prop::Canvas:
            // A form without a persistent image shows only its back colour.
            if (!f.autoRedraw()) {
                InvalidateRect(fp->hwnd, nullptr, TRUE);
                break;
            }
            // Presented once the handler returns to the loop: a tick's clear and paint
            // reach the screen as one picture.
            postPresent(*fp);
            break;
        default:
            break;
    }
}

void Win32Backend::postPresent(FormPeer& p) {
    if (!p.presentPending) p.presentPending = PostMessageW(p.hwnd, WM_APP, 0, 0) != 0;
}

bool Win32Backend::setWindowShape(Form& f, const std::vector<Rect>& banded) {
    FormPeer* fp = peerOf(f);
    if (fp == nullptr) return false;
    if (fp->geometryPending) placeForm(*fp);  // the size first, as the frame has it
    // The region's bytes are an RGNDATA: its header, then the banded rectangles.
    std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + banded.size() * sizeof(RECT));
    RGNDATAHEADER hdr{};
    hdr.dwSize = sizeof(RGNDATAHEADER);
    hdr.iType = RDH_RECTANGLES;
    hdr.nCount = static_cast<DWORD>(banded.size());
    hdr.nRgnSize = static_cast<DWORD>(banded.size() * sizeof(RECT));
    if (!banded.empty()) {
        hdr.rcBound = {banded.front().left, banded.front().top, banded.front().right,
                       banded.front().bottom};
    }
    for (size_t i = 0; i < banded.size(); ++i) {
        const Rect& r = banded[i];
        const RECT rc{r.left, r.top, r.right, r.bottom};
        hdr.rcBound.left = std::min(hdr.rcBound.left, rc.left);
        hdr.rcBound.top = std::min(hdr.rcBound.top, rc.top);
        hdr.rcBound.right = std::max(hdr.rcBound.right, rc.right);
        hdr.rcBound.bottom = std::max(hdr.rcBound.bottom, rc.bottom);
        std::memcpy(data.data() + sizeof hdr + i * sizeof(RECT), &rc, sizeof rc);
    }
    std::memcpy(data.data(), &hdr, sizeof hdr);
    HRGN rgn = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                               reinterpret_cast<const RGNDATA*>(data.data()));
    if (rgn == nullptr) return false;
    if (SetWindowRgn(fp->hwnd, rgn, TRUE) == 0) {
        DeleteObject(rgn);  // refused: the region is still ours
        return false;
    }
    return true;  // the window owns the region now
}

void Win32Backend::setTopMost(Form& f) {
    FormPeer* fp = peerOf(f);
    if (fp == nullptr) return;
    SetWindowPos(fp->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

void Win32Backend::activate(Form& f) {
    FormPeer* fp = peerOf(f);
    if (fp == nullptr) return;
    if (!IsWindowVisible(fp->hwnd)) return;
    ::SetForegroundWindow(fp->hwnd);
    SetActiveWindow(fp->hwnd);
}

// ---- Presenting the persistent image ------------------------------------------------------

void Win32Backend::present(FormPeer& p) {
    p.presentPending = false;
    if (p.geometryPending) placeForm(p);
    // The same picture drawn again (the usual tick of a still frame) is not sent again.
    if (!p.form->autoRedraw() || !p.form->image().takeNewFrame()) return;
    p.dib = frameDib(p);
    p.dibW = p.dib != nullptr ? p.form->image().width() : 0;
    p.dibH = p.dib != nullptr ? p.form->image().height() : 0;
    ++p.presents;
    InvalidateRect(p.hwnd, nullptr, FALSE);
}

namespace {
// 32 MB: a set of 51 frames of 240 x 320 pixels, more than the region store takes.
constexpr uint64_t kFrameBudget = uint64_t{32} << 20;
// A frame not shown for this many presents belongs to a set that is no longer shown.
constexpr uint64_t kStale = 256;

HBITMAP makeDib(int32_t w, int32_t h, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down, as the framebuffer's rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
    if (dib != nullptr && *bits == nullptr) {
        DeleteObject(dib);
        return nullptr;
    }
    return dib;
}
}  // namespace

HBITMAP Win32Backend::frameDib(FormPeer& p) {
    // The pixels are read only for a frame not kept yet: a frame drawn again from its picture
    // is then never made in memory (Framebuffer::image).
    const Framebuffer& fb = p.form->image();
    const int32_t width = fb.width();
    const int32_t height = fb.height();
    if (width <= 0 || height <= 0) return nullptr;
    const uint64_t bytes =
        uint64_t{sizeof(Pixel)} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    ++p.shows;
    // The mascot's frames come back again and again; a dialog's image is drawn once.
    if (p.form->borderStyle() == BorderStyle::None) {
        const uint64_t key = p.form->image().frameKey();
        auto it = p.kept.find(key);
        if (it != p.kept.end() && it->second.width == width && it->second.height == height) {
            it->second.lastShown = p.shows;
            return it->second.dib;
        }
        for (auto k = p.kept.begin(); p.keptBytes + bytes > kFrameBudget && k != p.kept.end();) {
            if (p.shows - k->second.lastShown < kStale || k->second.dib == p.dib) {
                ++k;
                continue;
            }
            p.keptBytes -= uint64_t{sizeof(Pixel)} * static_cast<uint64_t>(k->second.width) *
                           static_cast<uint64_t>(k->second.height);
            DeleteObject(k->second.dib);
            k = p.kept.erase(k);
        }
        if (it == p.kept.end() && p.keptBytes + bytes <= kFrameBudget) {
            void* bits = nullptr;
            if (HBITMAP dib = makeDib(width, height, &bits)) {
                std::memcpy(bits, fb.image().pixels.data(), count * sizeof(Pixel));
                p.kept.emplace(key, FormPeer::Kept{dib, width, height, p.shows});
                p.keptBytes += bytes;
                return dib;
            }
        }
    }
    // Beyond the budget (or not the mascot): one DIB, the pixels copied in each time.
    if (p.scratch == nullptr || p.scratchW != width || p.scratchH != height) {
        if (p.scratch != nullptr && p.scratch == p.dib) p.dib = nullptr;
        if (p.scratch != nullptr) DeleteObject(p.scratch);
        p.scratchBits = nullptr;
        p.scratch = makeDib(width, height, &p.scratchBits);
        p.scratchW = p.scratch != nullptr ? width : 0;
        p.scratchH = p.scratch != nullptr ? height : 0;
        if (p.scratch == nullptr) return nullptr;
    }
    GdiFlush();
    std::memcpy(p.scratchBits, fb.image().pixels.data(), count * sizeof(Pixel));
    return p.scratch;
}

void Win32Backend::dropFrames(FormPeer& p) {
    for (auto it = p.kept.begin(); it != p.kept.end();) {
        // The frame on the screen stays until another replaces it.
        if (it->second.dib == p.dib) {
            ++it;
            continue;
        }
        DeleteObject(it->second.dib);
        p.keptBytes -= uint64_t{sizeof(Pixel)} * static_cast<uint64_t>(it->second.width) *
                       static_cast<uint64_t>(it->second.height);
        it = p.kept.erase(it);
    }
}

uint64_t Win32Backend::presents(const Form& f) {
    const FormPeer* p = peerOf(f);
    return p == nullptr ? 0 : p->presents;
}

void Win32Backend::presentAll() {
    for (FormPeer* p : forms_) present(*p);
}

void Win32Backend::onPaint(FormPeer& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(p.hwnd, &ps);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(p.hwnd, &client);
    const Form& f = *p.form;
    if (f.autoRedraw() && p.dib != nullptr) {
        // Unclipped: the window's outline already cuts the picture, and one blit is one
        // upload to the screen.
        HDC mem = CreateCompatibleDC(dc);
        if (mem != nullptr) {
            HGDIOBJ old = SelectObject(mem, p.dib);
            BitBlt(dc, 0, 0, p.dibW, p.dibH, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    const Pixel back = f.autoRedraw() ? f.image().pixel(-1, -1) : f.backColor();
    if (p.backBrush == nullptr || p.backBrushColor != back) {
        if (p.backBrush != nullptr) DeleteObject(p.backBrush);
        p.backBrush = CreateSolidBrush(RGB(red(back), green(back), blue(back)));
        p.backBrushColor = back;
    }
    if (p.backBrush != nullptr) {
        // What the image does not cover shows the back colour.
        const LONG w = f.autoRedraw() && p.dib != nullptr ? p.dibW : 0;
        const LONG h = f.autoRedraw() && p.dib != nullptr ? p.dibH : 0;
        const RECT right{w, 0, client.right, client.bottom};
        const RECT below{0, h, std::min<LONG>(w, client.right), client.bottom};
        if (right.left < right.right) FillRect(dc, &right, p.backBrush);
        if (below.top < below.bottom) FillRect(dc, &below, p.backBrush);
    }
    // Lines have no window of their own: the form draws them.
    for (const Control* c : f.controls()) {
        if (c->kind() != ControlKind::Line || !c->shown()) continue;
        const auto& l = static_cast<const Line&>(*c);
        HPEN pen = CreatePen(PS_SOLID, std::max(1, l.borderWidth()),
                             RGB(red(l.color()), green(l.color()), blue(l.color())));
        if (pen == nullptr) continue;
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, TwipsToPixelsX(l.x1()), TwipsToPixelsY(l.y1()), nullptr);
        LineTo(dc, TwipsToPixelsX(l.x2()), TwipsToPixelsY(l.y2()));
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EndPaint(p.hwnd, &ps);
}

}  // namespace tk::win32
