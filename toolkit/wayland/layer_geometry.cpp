#include "toolkit/wayland/layer_geometry.h"

#include <algorithm>
#include <limits>

namespace tk::wayland {

namespace {
bool holds(const OutputBox& o, int32_t x, int32_t y) {
    return x >= o.x && y >= o.y && x - o.x < o.width && y - o.y < o.height;
}

int64_t overlap(const OutputBox& o, Rect r) {
    const int64_t w = std::min<int64_t>(r.right, int64_t{o.x} + o.width) - std::max(r.left, o.x);
    const int64_t h = std::min<int64_t>(r.bottom, int64_t{o.y} + o.height) - std::max(r.top, o.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from (x, y) to the nearest pixel of the output.
int64_t distance(const OutputBox& o, int32_t x, int32_t y) {
    const int64_t right = int64_t{o.x} + std::max(o.width, 1) - 1;
    const int64_t bottom = int64_t{o.y} + std::max(o.height, 1) - 1;
    const int64_t dx = x < o.x ? int64_t{o.x} - x : (x > right ? x - right : 0);
    const int64_t dy = y < o.y ? int64_t{o.y} - y : (y > bottom ? y - bottom : 0);
    return dx * dx + dy * dy;
}
}  // namespace

std::optional<size_t> PickOutput(const std::vector<OutputBox>& outputs, Rect place) {
    if (outputs.empty()) return std::nullopt;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (holds(outputs[i], place.left, place.top)) return i;
    }
    size_t best = 0;
    int64_t most = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const int64_t a = overlap(outputs[i], place);
        if (a > most) {
            most = a;
            best = i;
        }
    }
    if (most > 0) return best;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < outputs.size(); ++i) {
        const int64_t d = distance(outputs[i], place.left, place.top);
        if (d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

LayerMargins MarginsFor(Rect place, const OutputBox& output) {
    return {place.top - output.y, place.left - output.x};
}

std::vector<Rect> InputRects(const std::vector<Rect>* outline, int32_t width, int32_t height) {
    std::vector<Rect> out;
    if (width <= 0 || height <= 0) return out;
    if (outline == nullptr) {
        out.push_back({0, 0, width, height});
        return out;
    }
    out.reserve(outline->size());
    for (const Rect& r : *outline) {
        const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
                     std::min(r.bottom, height)};
        if (c.left < c.right && c.top < c.bottom) out.push_back(c);
    }
    return out;
}

std::optional<MascotWindowKind> MascotWindowOverride(std::string_view value) {
    if (value == "layer-shell") return MascotWindowKind::LayerSurface;
    if (value == "x11") return MascotWindowKind::X11;
    return std::nullopt;
}

MascotWindowKind ChooseMascotWindow(const MascotWindowOffer& offer,
                                    std::optional<MascotWindowKind> override) {
    const bool possible = offer.waylandDisplay && offer.layerShell;
    if (override) {
        return *override == MascotWindowKind::LayerSurface && possible
                   ? MascotWindowKind::LayerSurface
                   : MascotWindowKind::X11;
    }
    return possible && offer.windowSource ? MascotWindowKind::LayerSurface : MascotWindowKind::X11;
}

}  // namespace tk::wayland
