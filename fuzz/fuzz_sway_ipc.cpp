// What sway's IPC socket could send: a stream of messages, each a get_tree reply or an event,
// read as the desktop link reads them. Whatever the bytes, the tree it keeps names a focused
// window it knows (or none), rectangles with no negative size, and titles in UTF-8.
//
// Input: the bytes as they would arrive on the socket.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "toolkit/wayland/json_reader.h"
#include "toolkit/wayland/sway_ipc.h"
#include "toolkit/wayland/sway_tree.h"

namespace {

using tk::wayland::JsonValue;
namespace ipc = tk::wayland::ipc;

bool WellFormedUtf8(std::string_view s) {
    // The reader's own output goes back through it: a string it made must read again.
    std::string quoted = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            quoted += "\\u00";
            quoted += "0123456789abcdef"[(c >> 4) & 0xF];
            quoted += "0123456789abcdef"[c & 0xF];
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    const auto again = tk::wayland::ParseJson(quoted);
    return again && again->asString() == s;
}

void CheckTree(const tk::wayland::SwayTree& t) {
    FUZZ_CHECK(t.focused == 0 || t.windows.count(t.focused) == 1, "the focus is a known window");
    for (const auto& [handle, w] : t.windows) {
        FUZZ_CHECK(handle != 0, "no window goes by 0");
        FUZZ_CHECK(w.rect.left <= w.rect.right && w.rect.top <= w.rect.bottom, "a real rectangle");
        FUZZ_CHECK(WellFormedUtf8(w.name), "a title in UTF-8");
    }
    if (t.workArea) {
        FUZZ_CHECK(t.workArea->left <= t.workArea->right && t.workArea->top <= t.workArea->bottom,
                   "a real work area");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string buffer(reinterpret_cast<const char*>(data), size);
    tk::wayland::SwayTree tree;
    for (;;) {
        const size_t before = buffer.size();
        bool broken = false;
        const auto m = tk::wayland::TakeIpcMessage(buffer, broken);
        if (!m) {
            FUZZ_CHECK(buffer.size() == before, "nothing taken without a message");
            break;
        }
        FUZZ_CHECK(before - buffer.size() == 14 + m->payload.size(), "a message's bytes taken");
        const auto json = tk::wayland::ParseJson(m->payload);
        if (!json) continue;
        if (m->type == ipc::kGetTree) {
            if (auto t = tk::wayland::ReadSwayTree(*json)) tree = std::move(*t);
        } else if (m->type == ipc::kWindowEvent) {
            tk::wayland::ApplyWindowEvent(tree, *json);
        }
        CheckTree(tree);
    }
    return 0;
}
