// 64-bit keys for things the program keeps by what they are made of (frames, the steps that
// draw them, outlines): rounds in the manner of xxHash64, 64-bit arithmetic only, as on
// every target. Equal inputs make equal keys; different ones differ with odds of one in 2^64
// per pair.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace tk {

inline constexpr uint64_t kDigestP1 = 0x9E3779B185EBCA87ULL;
inline constexpr uint64_t kDigestP2 = 0xC2B2AE3D27D4EB4FULL;

inline uint64_t DigestRotl(uint64_t v, int n) {
    return (v << n) | (v >> (64 - n));
}

// One round: folds `word` into the running value `acc`.
inline uint64_t DigestRound(uint64_t acc, uint64_t word) {
    return DigestRotl(acc + word * kDigestP2, 31) * kDigestP1;
}

// A key made of a short list of words, one round each, mixed at the end so that every
// input bit reaches the key's high bits.
class KeyDigest {
  public:
    KeyDigest& add(uint64_t word) {
        h_ = DigestRound(h_, word);
        return *this;
    }
    // Two 32-bit values as one word (a size, a place).
    KeyDigest& add(int32_t a, int32_t b) {
        return add(uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b));
    }
    KeyDigest& add(const Rect& r) { return add(r.left, r.top).add(r.right, r.bottom); }
    [[nodiscard]] uint64_t key() const {
        uint64_t h = h_;
        h ^= h >> 33;
        h *= kDigestP2;
        h ^= h >> 29;
        return h;
    }

  private:
    uint64_t h_ = kDigestP1;
};

}  // namespace tk
