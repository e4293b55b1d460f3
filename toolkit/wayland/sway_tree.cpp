/*
 * Turns sway's JSON layout tree into a flat map of windows keyed by handle, and patches that map
 * from window events. ReadSwayTree builds a new tree through walk, while ApplyWindowEvent changes
 * an existing one; both take the key from SwayHandle and fill the entry with record. Only a full
 * read sets the work area, so events leave it as it was.
 */
#include "toolkit/wayland/sway_tree.h"

#include <limits>
#include <vector>

namespace tk::wayland {

namespace {

std::optional<int32_t> coordinate(const JsonValue& v) {
    const std::optional<int64_t> n = v.asInteger();
    // Layout coordinates stay far inside 32 bits; a rectangle reaching past them is nonsense.
    constexpr int64_t kFar = int64_t{1} << 24;
    if (!n || *n < -kFar || *n > kFar) return std::nullopt;
    return static_cast<int32_t>(*n);
}

std::optional<Rect> rectOf(const JsonValue& con) {
    const JsonValue& r = con["rect"];
    const auto x = coordinate(r["x"]);
    const auto y = coordinate(r["y"]);
    const auto w = coordinate(r["width"]);
    const auto h = coordinate(r["height"]);
    if (!x || !y || !w || !h || *w < 0 || *h < 0) return std::nullopt;
    // Stores edges, not sizes: x 100 with width 800 gives a right edge of 900. Each term is at
    // most 2^24, so the sums fit in 32 bits.
    return Rect{*x, *y, *x + *w, *y + *h};
}

bool isWindow(const JsonValue& con) {
    const std::string& type = con["type"].asString();
    if (type != "con" && type != "floating_con") return false;
    // A split holds windows; a window holds none and has a program behind it.
    return con.has("pid") || con.has("app_id") || con.has("window");
}

void record(SwayTree& tree, const JsonValue& con, uint64_t handle) {
    // Creates the entry or reuses it. A missing name or bad rectangle keeps the earlier value,
    // whereas a missing id or pid becomes 0.
    SwayWindow& w = tree.windows[handle];
    w.conId = con["id"].asInteger().value_or(0);
    w.pid = con["pid"].asInteger().value_or(0);
    if (con["name"].kind() == JsonValue::Kind::String) w.name = con["name"].asString();
    if (const std::optional<Rect> r = rectOf(con)) w.rect = *r;
}

// Walks the tree without recursion (a hostile reply could nest deeply; the reader already
// caps the depth, this keeps the stack flat whatever that cap is).
void walk(SwayTree& tree, const JsonValue& root) {
    struct Item {
        const JsonValue* node;
        const JsonValue* workspace;
    };
    std::vector<Item> stack{{&root, nullptr}};
    while (!stack.empty()) {
        // Copied, because pop_back and the later pushes would invalidate a reference into the
        // stack.
        const Item item = stack.back();
        stack.pop_back();
        const JsonValue& n = *item.node;
        const JsonValue* workspace = item.workspace;
        const std::string& type = n["type"].asString();
        // Descendants inherit this workspace; under the scratchpad it is null, so focus there sets
        // no work area.
        if (type == "workspace") workspace = n["name"].asString() == "__i3_scratch" ? nullptr : &n;
        const bool focused = n["focused"].asBool();
        if (isWindow(n)) {
            if (const uint64_t h = SwayHandle(n)) {
                record(tree, n, h);
                if (focused) tree.focused = h;
            }
        }
        // A focused workspace with no focused window also lands here, giving a work area while
        // `focused` stays 0.
        if (focused && workspace != nullptr) tree.workArea = rectOf(*workspace);
        for (const char* key : {"nodes", "floating_nodes"}) {
            for (const JsonValue& child : n[key].items()) stack.push_back({&child, workspace});
        }
    }
}

}  // namespace

uint64_t SwayHandle(const JsonValue& con) {
    if (!isWindow(con)) return 0;
    const std::optional<int64_t> x = con["window"].asInteger();
    if (x && *x > 0 && *x <= std::numeric_limits<uint32_t>::max()) return static_cast<uint64_t>(*x);
    const std::optional<int64_t> id = con["id"].asInteger();
    // The id must stay below the marker bit, or the OR below could merge two ids. Container 12
    // becomes 2^40 + 12.
    if (!id || *id <= 0 || *id >= static_cast<int64_t>(kNativeWindowBit)) return 0;
    return kNativeWindowBit | static_cast<uint64_t>(*id);
}

std::optional<SwayTree> ReadSwayTree(const JsonValue& root) {
    if (root["type"].asString() != "root") return std::nullopt;
    SwayTree tree;
    walk(tree, root);
    return tree;
}

void ApplyWindowEvent(SwayTree& tree, const JsonValue& event) {
    const JsonValue& con = event["container"];
    const uint64_t h = SwayHandle(con);
    if (h == 0) return;
    const std::string& change = event["change"].asString();
    if (change == "close") {
        tree.windows.erase(h);
        // Closing an unfocused window must not clear the focus.
        if (tree.focused == h) tree.focused = 0;
        return;
    }
    record(tree, con, h);
    if (change == "focus" || con["focused"].asBool()) tree.focused = h;
}

}  // namespace tk::wayland
