/*
 * Composes a window's picture into premultiplied words and derives the 64-bit keys by which such
 * pictures can be kept. ComposeAlpha first clears the whole buffer to transparent, then sends each
 * outline rectangle, cut to the window, row by row through opaqueRun. The key functions read no
 * pixels: they digest the inputs that decide them, and an outline's key goes into the frame's key.
 */
#include "toolkit/x11/x11_alpha.h"

#include <algorithm>

#include "toolkit/digest.h"

namespace tk::x11 {

namespace {
constexpr Pixel kOpaque = 0xFF000000u;

// Copies the window row part [left, right) of row `y`: picture pixels, then `back`.
void opaqueRun(const Pixel* pixels, int32_t pw, int32_t ph, Pixel back, int32_t y, int32_t left,
               int32_t right, Pixel* row) {
    const Pixel backWord = (back & 0xFFFFFFu) | kOpaque;
    // Rows below the picture get an empty picture part. With pw 100 and a run from 80 to 120,
    // columns 80 to 99 come from the picture and 100 to 119 from `back`.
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
    KeyDigest d;
    d.add(shape.size());
    for (const Rect& r : shape) d.add(r);
    return d.key();
}

uint64_t AlphaFrameKey(uint64_t frameKey, Pixel back, const std::optional<uint64_t>& outlineKey,
                       int32_t width, int32_t height) {
    return KeyDigest()
        .add(frameKey)
        .add(back & 0xFFFFFFu)
        .add(outlineKey ? 1 : 0)
        .add(outlineKey.value_or(0))
        .add(width, height)
        .key();
}

}  // namespace tk::x11
