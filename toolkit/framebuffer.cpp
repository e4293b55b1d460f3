#include "toolkit/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tk {

namespace {
// A 64-bit digest of a frame, its size and its pixels two at a time through an xxHash-like
// round: frames that differ anywhere differ in the key with odds of one in 2^64 per pair,
// and a set holds at most a few dozen frames. 64-bit arithmetic only, as on every target.
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;

uint64_t round64(uint64_t acc, uint64_t word) {
    acc += word * kP2;
    acc = (acc << 31) | (acc >> 33);
    return acc * kP1;
}

uint64_t frameDigest(const Image& img) {
    uint64_t h = round64(kP1, static_cast<uint64_t>(static_cast<uint32_t>(img.width)) << 32 |
                                  static_cast<uint32_t>(img.height));
    const Pixel* p = img.pixels.data();
    const size_t n = img.pixels.size();
    size_t i = 0;
    for (; i + 2 <= n; i += 2) h = round64(h, uint64_t{p[i]} << 32 | p[i + 1]);
    if (i < n) h = round64(h, p[i]);
    // The final avalanche of MurmurHash3, so that every input bit reaches every key bit.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}
}  // namespace

void Framebuffer::resize(int32_t w, int32_t h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    image_.width = w;
    image_.height = h;
    // assign() keeps the allocation when the size stays, which is the case on every frame
    // of an animation whose pictures share one size.
    image_.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), background_);
    ++generation_;
}

void Framebuffer::clear(Pixel background) {
    background_ = background;
    std::fill(image_.pixels.begin(), image_.pixels.end(), background);
    ++generation_;
}

bool Framebuffer::copy(const Image& img, int64_t x, int64_t y, int64_t left, int64_t top,
                       int64_t right, int64_t bottom) {
    // 64-bit arithmetic, so that a position near the ends of the 32-bit range cannot wrap.
    left = std::max({left, x, int64_t{0}});
    top = std::max({top, y, int64_t{0}});
    right = std::min({right, x + img.width, int64_t{image_.width}});
    bottom = std::min({bottom, y + img.height, int64_t{image_.height}});
    if (left >= right || top >= bottom) return false;
    const auto count = static_cast<size_t>(right - left);
    for (int64_t row = top; row < bottom; ++row) {
        Pixel* dst = image_.pixels.data() + static_cast<size_t>(row * image_.width + left);
        const Pixel* src =
            img.pixels.data() + static_cast<size_t>((row - y) * img.width + (left - x));
        std::memcpy(dst, src, count * sizeof(Pixel));
    }
    return true;
}

void Framebuffer::draw(const Image& img, int32_t x, int32_t y, std::span<const Rect> clip,
                       bool clipped) {
    if (img.empty() || img.pixels.size() < static_cast<size_t>(img.width) * img.height) return;
    bool changed = false;
    if (!clipped) {
        constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
        constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
        changed = copy(img, x, y, kLow, kLow, kHigh, kHigh);
    } else {
        for (const Rect& r : clip)
            changed = copy(img, x, y, r.left, r.top, r.right, r.bottom) || changed;
    }
    if (changed) ++generation_;
}

bool Framebuffer::takeNewFrame() {
    if (takenOnce_ && generation_ == takenGeneration_) return false;
    takenGeneration_ = generation_;
    const bool same = takenOnce_ && taken_.width == image_.width &&
                      taken_.height == image_.height &&
                      std::memcmp(taken_.pixels.data(), image_.pixels.data(),
                                  image_.pixels.size() * sizeof(Pixel)) == 0;
    if (same) return false;
    taken_.width = image_.width;
    taken_.height = image_.height;
    taken_.pixels.assign(image_.pixels.begin(), image_.pixels.end());
    takenOnce_ = true;
    takenKey_ = frameDigest(taken_);
    return true;
}

Pixel Framebuffer::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return background_;
    return image_.at(x, y);
}

}  // namespace tk
