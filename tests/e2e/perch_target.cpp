// A plain window for the mascot to perch on: managed and decorated by the window manager, with
// the given title, its frame's outer corner at the given position, and the focus. It prints its
// window id once it stands there and stays until it is killed or closed.
//
//   perch_target [--title T] [--x X] [--y Y] [--width W] [--height H] [--wm-name-only]
//
// --wm-name-only sets the title as an old client would, in WM_NAME only (Latin-1).
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts up one X11 window and brings it to a known place and focus. The properties are set before
// the window is mapped, because the window manager reads them when it frames the window. Then main
// waits for the frame, asks for the position and the focus by messages to the root window, and
// polls until each has taken effect. A missing frame ends the program, while a missed position or
// focus only gives a warning. The window id is printed after these waits, so a reader can take
// that line as the sign to begin.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// xcb hands replies, errors and events over as malloc memory that the caller frees. A null pointer
// is a normal result for a failed request, so the code tests an Owned reply before using it.
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

struct Options {
    std::string title = "perch_target";
    int x = 100, y = 50, width = 320, height = 200;
    bool wmNameOnly = false;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "perch_target: %s\n", what);
    std::exit(1);
}

// Gives false for a missing value, an unknown option, text where a number is due, or a size below
// 1. Positions may be negative, as in --x -20, because the argument after an option is taken as
// its value whatever it starts with.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--wm-name-only") {
            o.wmNameOnly = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        // strtol leaves end at the first character it can't use, so 12px fails at p. An empty
        // value would leave end at the terminator too, hence the first test.
        const bool number = *v != '\0' && *end == '\0';
        if (a == "--title")
            o.title = v;
        else if (a == "--x" && number)
            o.x = static_cast<int>(n);
        else if (a == "--y" && number)
            o.y = static_cast<int>(n);
        else if (a == "--width" && number && n > 0)
            o.width = static_cast<int>(n);
        else if (a == "--height" && number && n > 0)
            o.height = static_cast<int>(n);
        else
            return false;
    }
    return true;
}

// UTF-8 to Latin-1 for WM_NAME; false when the text has characters Latin-1 lacks.
bool toLatin1(const std::string& utf8, std::string& out) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size() && b <= 0xC3) {
            // For é, bytes C3 A9: the low two bits of C3 give C0, the low six bits of A9 give 29,
            // together E9. The ++i steps over the second byte.
            out += static_cast<char>(((b & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!r) fail("cannot intern an atom");
    return r->atom;
}

void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                 uint8_t format, size_t count, const void* data) {
    // count is in items of format bits, not bytes. xcb_request_check waits for the server, so a
    // refused request shows here and not later in the event loop.
    const xcb_void_cookie_t ck = xcb_change_property_checked(
        c, XCB_PROP_MODE_REPLACE, w, prop, type, format, static_cast<uint32_t>(count), data);
    if (Owned<xcb_generic_error_t> e(xcb_request_check(c, ck)); e) fail("cannot set a property");
}

std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop) {
    Owned<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    std::vector<uint32_t> v;
    // A property that isn't set answers with format 0, so callers get an empty list for it, as for
    // a failed request.
    if (!r || r->format != 32) return v;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    v.assign(data, data + xcb_get_property_value_length(r.get()) / 4);
    return v;
}

void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type,
                const uint32_t (&data)[5]) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    // data is a reference to the array, so sizeof gives all 20 bytes and not the size of a
    // pointer.
    std::memcpy(ev.data.data32, data, sizeof data);
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// Polls `ready` for up to five seconds; the window manager answers asynchronously.
template <typename F>
bool waitFor(F ready) {
    for (int i = 0; i < 250; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: perch_target [--title T] [--x X] [--y Y] [--width W] [--height H] "
                     "[--wm-name-only]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) fail("cannot connect to the X display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) fail("no such screen");
    const xcb_screen_t* screen = it.data;
    const xcb_window_t root = screen->root;

    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    const xcb_void_cookie_t created = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, w, root, static_cast<int16_t>(o.x), static_cast<int16_t>(o.y),
        static_cast<uint16_t>(o.width), static_cast<uint16_t>(o.height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
        values);
    if (Owned<xcb_generic_error_t> e(xcb_request_check(c, created)); e) fail("cannot create");

    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netActive = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t netExtents = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    if (o.wmNameOnly) {
        std::string latin1;
        if (!toLatin1(o.title, latin1)) fail("--wm-name-only takes a Latin-1 title");
        setProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, latin1.size(), latin1.data());
    } else {
        setProperty(c, w, atom(c, "_NET_WM_NAME"), utf8, 8, o.title.size(), o.title.data());
        setProperty(c, w, XCB_ATOM_WM_NAME, utf8, 8, o.title.size(), o.title.data());
    }
    static constexpr char kClass[] = "perch_target\0PerchTarget";
    // sizeof counts both closing zeros, 12 + 1 + 11 + 1 = 25 bytes; WM_CLASS wants two names, each
    // ended by a zero.
    setProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    // With this the window manager sends a message when the window is to close, which the loop at
    // the end answers, instead of cutting the connection.
    setProperty(c, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    // WM_HINTS: takes input, starts normal. WM_NORMAL_HINTS: the user asked for this place.
    const uint32_t hints[9] = {1u | 2u, 1, 1, 0, 0, 0, 0, 0, 0};
    setProperty(c, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    uint32_t normal[18] = {};
    normal[0] = 1u | 2u | 512u;  // USPosition | USSize | PWinGravity
    normal[1] = static_cast<uint32_t>(o.x), normal[2] = static_cast<uint32_t>(o.y);
    normal[3] = static_cast<uint32_t>(o.width), normal[4] = static_cast<uint32_t>(o.height);
    normal[17] = XCB_GRAVITY_NORTH_WEST;
    setProperty(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, normal);
    const auto pid = static_cast<uint32_t>(getpid());
    setProperty(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);

    xcb_map_window(c, w);
    xcb_flush(c);
    // The four extents (left, right, top, bottom) appear once the window manager has framed the
    // window. The position check below needs them.
    if (!waitFor([&] { return cardinals(c, w, netExtents).size() == 4; })) {
        Owned<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        Owned<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        std::fprintf(stderr, "perch_target: window 0x%x map state %d, parent 0x%x\n", w,
                     a ? a->map_state : -1, t ? t->parent : 0);
        fail("the window manager did not frame the window");
    }

    // With north-west gravity the position names the frame's outer corner.
    const uint32_t move[5] = {XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (2u << 12),
                              static_cast<uint32_t>(o.x), static_cast<uint32_t>(o.y), 0, 0};
    // Bits 8 and 9 say that x and y are given, so the zeros for width and height are ignored.
    sendToRoot(c, root, w, atom(c, "_NET_MOVERESIZE_WINDOW"), move);
    const bool placed = waitFor([&] {
        // With a left border of 4 and a title of 24, a frame at 100, 50 puts the client's origin
        // at 104, 74; taking off ext[0] and ext[2] gives the frame's corner again.
        const std::vector<uint32_t> ext = cardinals(c, w, netExtents);
        Owned<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
        return ext.size() == 4 && t && t->dst_x - static_cast<int>(ext[0]) == o.x &&
               t->dst_y - static_cast<int>(ext[2]) == o.y;
    });
    if (!placed) std::fprintf(stderr, "perch_target: the frame did not reach (%d, %d)\n", o.x, o.y);

    const uint32_t activate[5] = {2, XCB_CURRENT_TIME, 0, 0, 0};
    sendToRoot(c, root, w, netActive, activate);
    if (!waitFor([&] {
            const std::vector<uint32_t> a = cardinals(c, root, netActive);
            return !a.empty() && a[0] == w;
        }))
        std::fprintf(stderr, "perch_target: the window did not become active\n");

    std::printf("0x%08x\n", w);
    // Output to a pipe is buffered, so without this a waiting reader would not see the id while
    // the loop blocks.
    std::fflush(stdout);
    while (Owned<xcb_generic_event_t> e{xcb_wait_for_event(c)}) {
        // The top bit marks events sent by another client, as close messages are, so it is masked
        // off before the type is compared.
        if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e.get());
        if (m->type == protocols && m->data.data32[0] == deleteWindow) break;
    }
    xcb_disconnect(c);
    return 0;
}
