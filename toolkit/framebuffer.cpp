#include "toolkit/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "toolkit/digest.h"

namespace tk {

namespace {
// A 64-bit digest of a frame, its size and its pixels (toolkit/digest.h): four independent
// lanes over 32-byte stripes (so that the multiplies overlap: a frame of 400 x 300 takes
// some tens of microseconds), merged and mixed at the end.
constexpr uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;

uint64_t merge(uint64_t h, uint64_t lane) {
    return (h ^ DigestRound(0, lane)) * kDigestP1 + kP4;
}

uint64_t word(const Pixel* p) {
    return uint64_t{p[0]} << 32 | p[1];
}

uint64_t frameDigest(const Image& img) {
    const Pixel* p = img.pixels.data();
    const size_t n = img.pixels.size();
    uint64_t v1 = kDigestP1 + kDigestP2;
    uint64_t v2 = kDigestP2;
    uint64_t v3 = 0;
    uint64_t v4 = 0 - kDigestP1;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        v1 = DigestRound(v1, word(p + i));
        v2 = DigestRound(v2, word(p + i + 2));
        v3 = DigestRound(v3, word(p + i + 4));
        v4 = DigestRound(v4, word(p + i + 6));
    }
    uint64_t h = DigestRotl(v1, 1) + DigestRotl(v2, 7) + DigestRotl(v3, 12) + DigestRotl(v4, 18);
    h = merge(merge(merge(merge(h, v1), v2), v3), v4);
    h = DigestRound(h, static_cast<uint64_t>(static_cast<uint32_t>(img.width)) << 32 |
                           static_cast<uint32_t>(img.height));
    for (; i < n; ++i) h = DigestRound(h, p[i]);
    // The final avalanche, so that every input bit reaches every key bit.
    h ^= h >> 33;
    h *= kDigestP2;
    h ^= h >> 29;
    h *= 0x165667B19E3779F9ULL;
    h ^= h >> 32;
    return h;
}
}  // namespace

void Framebuffer::resize(int32_t w, int32_t h) {
    image_.width = std::max(w, 0);
    image_.height = std::max(h, 0);
    // The pixels are made when read (materialize): a resize followed by a clear, as a new
    // size always is, fills them once.
    restart(background_);
    ++generation_;
}

void Framebuffer::clear(Pixel background) {
    background_ = background;
    restart(background);
    ++generation_;
}

void Framebuffer::restart(Pixel background) {
    pending_.active = true;
    pending_.background = background;
    pending_.img.reset();
    pending_.clip.clear();  // keeps its allocation for the next tick's clip
}

void Framebuffer::materialize() const {
    if (!pending_.active) return;
    pending_.active = false;
    // assign() keeps the allocation when the size stays, which is the case on every frame
    // of an animation whose pictures share one size.
    image_.pixels.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height),
                         pending_.background);
    if (pending_.img) {
        const Image& img = *pending_.img;
        constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
        constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
        if (!pending_.clipped) {
            (void)copy(img, pending_.x, pending_.y, kLow, kLow, kHigh, kHigh);
        } else {
            for (const Rect& r : pending_.clip)
                (void)copy(img, pending_.x, pending_.y, r.left, r.top, r.right, r.bottom);
        }
    }
    pending_.img.reset();
}

// A digest of the remembered steps: the size, the background and, when a picture was drawn,
// its identity, place and clip. Equal steps make equal pixels.
uint64_t Framebuffer::pendingKey() const {
    KeyDigest d;
    d.add(image_.width, image_.height).add(pending_.background);
    if (pending_.img) {
        d.add(pending_.identity).add(pending_.x, pending_.y);
        d.add(pending_.clipped ? 1 + pending_.clip.size() : 0);
        for (const Rect& r : pending_.clip) d.add(r);
    }
    return d.key();
}

bool Framebuffer::copy(const Image& img, int64_t x, int64_t y, int64_t left, int64_t top,
                       int64_t right, int64_t bottom) const {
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

bool Framebuffer::touches(const Image& img, int64_t x, int64_t y, std::span<const Rect> clip,
                          bool clipped) const {
    auto hits = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        left = std::max({left, x, int64_t{0}});
        top = std::max({top, y, int64_t{0}});
        right = std::min({right, x + img.width, int64_t{image_.width}});
        bottom = std::min({bottom, y + img.height, int64_t{image_.height}});
        return left < right && top < bottom;
    };
    if (!clipped) {
        constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
        constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
        return hits(kLow, kLow, kHigh, kHigh);
    }
    return std::any_of(clip.begin(), clip.end(),
                       [&](const Rect& r) { return hits(r.left, r.top, r.right, r.bottom); });
}

void Framebuffer::draw(const Image& img, int32_t x, int32_t y, std::span<const Rect> clip,
                       bool clipped) {
    if (img.empty() || img.pixels.size() < static_cast<size_t>(img.width) * img.height) return;
    materialize();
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

void Framebuffer::draw(std::shared_ptr<const Image> img, uint64_t identity, int32_t x, int32_t y,
                       std::span<const Rect> clip, bool clipped) {
    if (!img) return;
    // Only a clear followed by one such draw is remembered as steps; anything else is drawn.
    if (identity == 0 || !pending_.active || pending_.img) {
        draw(*img, x, y, clip, clipped);
        return;
    }
    if (img->empty() || img->pixels.size() < static_cast<size_t>(img->width) * img->height) return;
    if (!touches(*img, x, y, clip, clipped)) return;
    pending_.img = std::move(img);
    pending_.identity = identity;
    pending_.x = x;
    pending_.y = y;
    pending_.clipped = clipped;
    if (clipped) pending_.clip.assign(clip.begin(), clip.end());
    ++generation_;
}

bool Framebuffer::takeNewFrame() {
    if (takenOnce_ && generation_ == takenGeneration_) return false;
    takenGeneration_ = generation_;
    uint64_t key = 0;
    if (pending_.active) {
        // Steps seen before name their frame's key: no pass over the pixels at all.
        const uint64_t steps = pendingKey();
        const auto known = stepKeys_.find(steps);
        if (known != stepKeys_.end()) {
            key = known->second;
        } else {
            materialize();
            key = frameDigest(image_);
            // Kept small: a set's frames and the clears between them.
            if (stepKeys_.size() >= 4096) stepKeys_.clear();
            stepKeys_.emplace(steps, key);
        }
    } else {
        // One pass over the pixels, and no copy of them kept: the key stands for the frame.
        key = frameDigest(image_);
    }
    if (takenOnce_ && key == takenKey_) return false;
    takenKey_ = key;
    takenOnce_ = true;
    return true;
}

Pixel Framebuffer::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return background_;
    return image().at(x, y);
}

}  // namespace tk
