// The parts of the desktop that act: activation, synthetic keys and the task bar hint.
#include <xcb/shape.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "toolkit/x11/x11_desktop.h"

namespace tk::x11 {
namespace {

using A = AtomName;

constexpr uint8_t kVkTab = 0x09;
constexpr uint8_t kVkMenu = 0x12;
constexpr xcb_keysym_t kKeysymTab = 0xFF09;
constexpr xcb_keysym_t kKeysymAltL = 0xFFE9;

// The source indication of a pager: window managers honour it without focus-stealing rules,
// which is what the program means when it hands the foreground back.
constexpr uint32_t kSourcePager = 2;

constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

// How long the release of a modifier waits for the window manager to take the keyboard.
constexpr auto kGrabWait = std::chrono::milliseconds(500);
constexpr auto kGrabPoll = std::chrono::milliseconds(2);

}  // namespace

bool Desktop::activate(uint64_t id) {
    const xcb_window_t w = id > 0xFFFFFFFFu ? 0 : static_cast<xcb_window_t>(id);
    pump();
    if (!ok() || w == 0) return false;
    Owned<xcb_get_geometry_reply_t> g(
        reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr)));
    if (!g) return false;
    xcb_void_cookie_t ck;
    if (caps_.activeWindow) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atoms_[A::NetActiveWindow];
        ev.data.data32[0] = kSourcePager;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        ev.data.data32[2] = active_.value_or(0);
        ck = xcb_send_event_checked(
            c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&ev));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        ck = xcb_set_input_focus_checked(c_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    }
    Owned<xcb_generic_error_t> err(reply(xcb_request_check(c_, ck)));
    return err == nullptr;
}

std::optional<xcb_keycode_t> Desktop::keycodeFor(uint32_t keysym) {
    if (keysyms_.empty()) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        minKeycode_ = setup->min_keycode;
        const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        Owned<xcb_get_keyboard_mapping_reply_t> r(reply(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, minKeycode_, count), nullptr)));
        if (!r) return std::nullopt;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
        const int n = xcb_get_keyboard_mapping_keysyms_length(r.get());
        keysyms_.assign(syms, syms + n);
        keysymsPerCode_ = r->keysyms_per_keycode;
    }
    if (keysymsPerCode_ == 0) return std::nullopt;
    // The unshifted column first: that is the key a user would press for it.
    for (size_t column = 0; column < keysymsPerCode_; ++column) {
        for (size_t i = column; i < keysyms_.size(); i += keysymsPerCode_) {
            if (keysyms_[i] == keysym)
                return static_cast<xcb_keycode_t>(minKeycode_ + i / keysymsPerCode_);
        }
    }
    return std::nullopt;
}

void Desktop::watchFocusGrabs(bool on) {
    const xcb_window_t old = focusWatch_;
    focusWatch_ = 0;
    keyboardGrabbed_ = sawGrab_ = false;
    if (old != 0) reselect(old);
    if (!on) return;
    Owned<xcb_get_input_focus_reply_t> f(
        reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)));
    if (!f || f->focus == XCB_WINDOW_NONE || f->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return;
    focusWatch_ = f->focus;
    reselect(focusWatch_);
}

void Desktop::awaitSwitcherGrab() {
    if (focusWatch_ == 0) return;
    // Everything the server has done so far, including the grab events it sent us.
    Owned<xcb_get_input_focus_reply_t> sync(
        reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)));
    pump(true);
    const auto deadline = std::chrono::steady_clock::now() + kGrabWait;
    while (sawGrab_ && !keyboardGrabbed_ && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kGrabPoll);
        pump(true);
    }
}

bool Desktop::sendKey(uint8_t vk, bool up) {
    pump();
    if (!ok() || !caps_.xtest) return false;
    xcb_keysym_t keysym = 0;
    switch (vk) {
        case kVkMenu:
            keysym = kKeysymAltL;
            break;
        case kVkTab:
            keysym = kKeysymTab;
            break;
        default:
            return false;
    }
    const std::optional<xcb_keycode_t> code = keycodeFor(keysym);
    if (!code) return false;
    // Alt+Tab starts the window manager's switcher on the Tab press, but it takes the keyboard
    // only once it has read that press, after the Tab release may have ended the server's own
    // grab for the key. An Alt release in that gap goes to the focused window and the switcher
    // waits for it for ever; so while Alt is down the grabs are watched, and the release waits
    // for the switcher's grab when a grab came and went. Nobody grabbing means no wait.
    if (keysym == kKeysymAltL && !up) watchFocusGrabs(true);
    if (keysym == kKeysymAltL && up) awaitSwitcherGrab();
    const xcb_void_cookie_t ck =
        xcb_test_fake_input_checked(c_, up ? XCB_KEY_RELEASE : XCB_KEY_PRESS, *code,
                                    XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    Owned<xcb_generic_error_t> err(reply(xcb_request_check(c_, ck)));
    if (keysym == kKeysymAltL && up) watchFocusGrabs(false);
    return err == nullptr;
}

bool Desktop::setSkipTaskbar(uint64_t id, bool mapped) {
    const xcb_window_t window = id > 0xFFFFFFFFu ? 0 : static_cast<xcb_window_t>(id);
    if (!ok() || window == 0) return false;
    const xcb_atom_t state = atoms_[A::NetWmState];
    const xcb_atom_t skipTaskbar = atoms_[A::NetWmStateSkipTaskbar];
    const xcb_atom_t skipPager = atoms_[A::NetWmStateSkipPager];
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) {
        return false;
    }
    xcb_void_cookie_t ck;
    if (!mapped) {
        // Keep whatever states the window already asks for (the toolkit's "above", say).
        std::vector<xcb_atom_t> atoms;
        Owned<xcb_get_property_reply_t> r(reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr)));
        if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
            atoms.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        for (xcb_atom_t a : {skipTaskbar, skipPager}) {
            bool have = false;
            for (xcb_atom_t b : atoms) have = have || a == b;
            if (!have) atoms.push_back(a);
        }
        ck = xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM,
                                         32, static_cast<uint32_t>(atoms.size()), atoms.data());
    } else {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = state;
        ev.data.data32[0] = kNetWmStateAdd;
        ev.data.data32[1] = skipTaskbar;
        ev.data.data32[2] = skipPager;
        ev.data.data32[3] = kSourceApplication;
        ck = xcb_send_event_checked(
            c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&ev));
    }
    // Waiting for the answer also makes sure the server has it before the window is mapped.
    Owned<xcb_generic_error_t> err(reply(xcb_request_check(c_, ck)));
    return err == nullptr;
}

}  // namespace tk::x11
