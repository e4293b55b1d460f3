#include "toolkit/x11/x11_alpha.h"

#include <algorithm>

namespace tk::x11 {

namespace {
constexpr Pixel kOpaque = 0xFF000000u;

// One step of a 64-bit mix (splitmix64's finaliser over the running value and a word).
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBu;
    h ^= h >> 31;
    return h;
}

uint64_t word(int32_t a, int32_t b) {
    return uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b);
}

// Copies the window row part [left, right) of row `y`: picture pixels, then `back`.
void opaqueRun(const Pixel* pixels, int32_t pw, int32_t ph, Pixel back, int32_t y, int32_t left,
               int32_t right, Pixel* row) {
    const Pixel backWord = (back & 0xFFFFFFu) | kOpaque;
    const int32_t pictureEnd = y < ph ? std::min(right, pw) : left;
    int32_t x = left;
    if (pixels != nullptr) {
        const Pixel* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(pw);
        for (; x < pictureEnd; ++x) row[x] = (from[x] & 0xFFFFFFu) | kOpaque;
    }
    for (; x < right; ++x) row[x] = backWord;
}
}  // namespace

void ComposeAlpha(const Pixel* pixels, int32_t pw, int32_t ph, Pixel back,
                  const std::vector<Rect>* shape, int32_t width, int32_t height,
                  std::vector<Pixel>& out) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (pixels == nullptr) pw = ph = 0;
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    const auto each = [&](const Rect& r) {
        const int32_t left = std::max(r.left, 0);
        const int32_t right = std::min(r.right, width);
        const int32_t top = std::max(r.top, 0);
        const int32_t bottom = std::min(r.bottom, height);
        if (left >= right) return;
        for (int32_t y = top; y < bottom; ++y) {
            opaqueRun(pixels, pw, ph, back, y, left, right,
                      out.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
        }
    };
    if (shape == nullptr) {
        each(Rect{0, 0, width, height});
        return;
    }
    for (const Rect& r : *shape) each(r);
}

uint64_t OutlineKey(const std::vector<Rect>& shape) {
    uint64_t h = mix(0x6F75746C696E65u, shape.size());
    for (const Rect& r : shape) h = mix(mix(h, word(r.left, r.top)), word(r.right, r.bottom));
    return h;
}

uint64_t AlphaFrameKey(uint64_t frameKey, Pixel back, const std::optional<uint64_t>& outlineKey,
                       int32_t width, int32_t height) {
    uint64_t h = mix(mix(0x616C706861u, frameKey), back & 0xFFFFFFu);
    h = mix(h, outlineKey ? *outlineKey : 0);
    h = mix(h, outlineKey ? 1 : 0);
    return mix(h, word(width, height));
}

}  // namespace tk::x11
