/*
 * Works out the screen's dpi, first from the Xft.dpi line of the resource text on the root window,
 * otherwise from the screen's size in pixels and millimetres, and sets window manager hints on
 * dialog windows. ScreenDpi fetches the text and leaves the parsing to XftDpi. FixedDialogHints
 * only fills a struct, which SetMotifHints sends as five 32-bit values.
 */
#include "toolkit/x11/x11_screen_dpi.h"

#include <charconv>
#include <cstring>
#include <string>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

namespace {
constexpr uint32_t kHintsFunctions = 1;
constexpr uint32_t kHintsDecorations = 2;
constexpr uint32_t kFuncMove = 4;
constexpr uint32_t kFuncClose = 32;
constexpr uint32_t kDecorBorder = 2;
constexpr uint32_t kDecorTitle = 8;
constexpr uint32_t kDecorMenu = 16;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}
}  // namespace

std::optional<double> XftDpi(std::string_view resources) {
    // One "name:\tvalue" a line; the last setting of a name wins, as in the resource manager.
    std::optional<double> found;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        // The last line may lack a newline. Its npos needs a case of its own: npos + 1 wraps to 0,
        // and the same line would be read forever.
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string_view value = trim(line.substr(colon + 1));
        double v = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value must be a number above zero: "120" counts, while "120dpi" or "0" is
        // passed over and leaves an earlier setting in force.
        if (ec == std::errc{} && ptr == value.data() + value.size() && v > 0) found = v;
    }
    return found;
}

Dpi ScreenDpi(xcb_connection_t* c, const xcb_screen_t* screen) {
    Dpi dpi;
    if (c == nullptr || screen == nullptr) return dpi;
    // The length is in 32-bit units, so this reads up to 4 MiB of text.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
    Owned<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (r && r->format == 8) {
        const std::string_view text(static_cast<const char*>(xcb_get_property_value(r.get())),
                                    static_cast<size_t>(xcb_get_property_value_length(r.get())));
        if (const std::optional<double> xft = XftDpi(text)) return {*xft, *xft};
    }
    // A size of 0 mm would divide by zero, so that axis keeps the default of 96. As an example,
    // 1920 pixels over 508 mm give 1920 * 25.4 / 508 = 96.
    if (screen->width_in_millimeters > 0)
        dpi.x = screen->width_in_pixels * 25.4 / screen->width_in_millimeters;
    if (screen->height_in_millimeters > 0)
        dpi.y = screen->height_in_pixels * 25.4 / screen->height_in_millimeters;
    return dpi;
}

MotifHints FixedDialogHints(bool closeButton) {
    MotifHints h;
    h.flags = kHintsFunctions | kHintsDecorations;
    h.functions = kFuncMove | (closeButton ? kFuncClose : 0);
    h.decorations = kDecorBorder | kDecorTitle | kDecorMenu;
    return h;
}

void SetMotifHints(xcb_connection_t* c, xcb_window_t window, const MotifHints& hints) {
    if (c == nullptr || window == 0) return;
    // Once per dialog window: a round trip that costs nothing beside the window's making.
    const xcb_atom_t atom = intern(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    const uint32_t data[5] = {hints.flags, hints.functions, hints.decorations,
                              static_cast<uint32_t>(hints.inputMode), hints.status};
    // The atom serves as both the property's name and its type. The request is only queued;
    // nothing here flushes it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, 5, data);
}

}  // namespace tk::x11
