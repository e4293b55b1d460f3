// A pointer for the tests on a compositor that has no input devices (sway headless): a
// virtual pointer (zwlr_virtual_pointer_v1) of the seat, moved and clicked by commands on
// standard input, one a line, each answered with "ok" once the compositor has taken it:
//
//   move X Y            the pointer to layout pixel (X, Y)
//   press BUTTON        left, right or middle
//   release BUTTON
//   click X Y BUTTON    move, press, release
//
// Usage: virtual_pointer WIDTH HEIGHT (the layout's size, which absolute motion counts in).
// The device lives as long as the program, so that clients see a seat with a pointer.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {
struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void added(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && g->seat == nullptr) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(wl_registry_bind(
            r, name, &zwlr_virtual_pointer_manager_v1_interface, version < 1 ? version : 1));
    }
}
void removed(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {.global = added, .global_remove = removed};

uint32_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

bool buttonCode(const std::string& name, uint32_t& code) {
    if (name == "left")
        code = BTN_LEFT;
    else if (name == "right")
        code = BTN_RIGHT;
    else if (name == "middle")
        code = BTN_MIDDLE;
    else
        return false;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: virtual_pointer WIDTH HEIGHT\n");
        return 2;
    }
    const auto width = static_cast<uint32_t>(std::atoi(argv[1]));
    const auto height = static_cast<uint32_t>(std::atoi(argv[2]));
    wl_display* d = wl_display_connect(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "virtual_pointer: no compositor\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(d);
    if (g.manager == nullptr) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* p =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    wl_display_roundtrip(d);
    std::cout << "ready" << std::endl;

    auto move = [&](uint32_t x, uint32_t y) {
        zwlr_virtual_pointer_v1_motion_absolute(p, now(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(p);
    };
    auto button = [&](uint32_t code, bool down) {
        zwlr_virtual_pointer_v1_button(
            p, now(), code,
            down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(p);
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        uint32_t x = 0, y = 0, code = 0;
        std::string b;
        bool ok = true;
        if (verb == "move" && (in >> x >> y)) {
            move(x, y);
        } else if ((verb == "press" || verb == "release") && (in >> b) && buttonCode(b, code)) {
            button(code, verb == "press");
        } else if (verb == "click" && (in >> x >> y >> b) && buttonCode(b, code)) {
            move(x, y);
            wl_display_roundtrip(d);
            button(code, true);
            wl_display_roundtrip(d);
            button(code, false);
        } else {
            ok = false;
        }
        if (wl_display_roundtrip(d) < 0) {
            std::fprintf(stderr, "virtual_pointer: the compositor closed the connection\n");
            return 1;
        }
        std::cout << (ok ? "ok" : "error") << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(p);
    wl_display_roundtrip(d);
    wl_display_disconnect(d);
    return 0;
}
