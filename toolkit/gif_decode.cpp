// GIF decoding: the first frame on its logical screen. The LZW codes are expanded into a
// byte of colour index per pixel (a buffer kept from one picture to the next), and the rows
// then pass once through the colour table into the picture's image. Pixels outside the frame,
// of the transparent index, or past the colour table are transparent, as they were with the
// decoder this replaces; they take a key colour no opaque pixel has.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "toolkit/picture_decoders.h"

namespace tk::decode {
namespace {

uint32_t Le16(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}

// Copies a run of data sub-blocks into `out`; false when the file ends inside them.
bool GatherSubBlocks(std::span<const uint8_t> b, size_t& at, ScratchBytes* out) {
    while (at < b.size()) {
        const size_t len = b[at++];
        if (len == 0) return true;
        if (b.size() - at < len) return false;
        if (out != nullptr) out->insert(out->end(), b.begin() + at, b.begin() + at + len);
        at += len;
    }
    return false;
}

struct Frame {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    bool interlaced = false;
    const uint8_t* table = nullptr;  // RGB triples
    uint32_t tableSize = 0;
    int transparent = -1;
    uint32_t codeSize = 0;
};

constexpr uint32_t kMaxCodes = 4096;
// The index buffer's slack past the frame's last pixel: strings are copied 16 bytes at a time.
constexpr size_t kSlack = 32;

// Copies n bytes from an earlier place in the buffer, 16 at a time: the bytes read past the
// n wanted ones may be any, and the ones written past them are written again later.
inline void CopyEarlier(uint8_t* dst, const uint8_t* src, size_t n) {
    for (size_t i = 0; i < n; i += 16) {
        uint8_t chunk[16];
        std::memcpy(chunk, src + i, 16);
        std::memcpy(dst + i, chunk, 16);
    }
}

// Expands the LZW data into `indices` (width x height of the frame, in stream order, with
// kSlack bytes after it). Every code past the first colours stands for a string that was
// written out before, so it is kept as the place and length of that string and copied from
// there. Every index written is a copy of one a single-colour code wrote, so those codes
// are the colours used. Returns the number of pixels written; -1 for data no encoder writes.
int64_t Expand(const ScratchBytes& data, uint32_t minCodeSize, uint8_t* indices, int64_t total,
               std::array<uint8_t, 256>& used) {
    uint32_t at[kMaxCodes];
    uint16_t length[kMaxCodes];
    const uint32_t clear = 1u << minCodeSize;
    uint32_t codeSize = minCodeSize + 1;
    uint32_t mask = (1u << codeSize) - 1;
    uint32_t avail = clear + 2;
    int32_t old = -1;
    uint32_t oldLength = 0;
    bool cleared = false;
    uint64_t bits = 0;
    uint32_t have = 0;
    size_t in = 0;
    int64_t pos = 0;
    while (pos < total) {
        if (have < codeSize) {
            while (have <= 56 && in < data.size()) {
                bits |= uint64_t{data[in++]} << have;
                have += 8;
            }
            if (have < codeSize) break;  // the data ends: the rest stays transparent
        }
        const auto code = static_cast<uint32_t>(bits & mask);
        bits >>= codeSize;
        have -= codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            mask = (1u << codeSize) - 1;
            avail = clear + 2;
            old = -1;
            cleared = true;
            continue;
        }
        if (code == clear + 1) break;  // end of the data
        if (!cleared || code > avail || (code == avail && old < 0)) return -1;
        const auto here = static_cast<uint32_t>(pos);
        if (old >= 0 && avail < kMaxCodes) {
            // The previous string, which ends where this one starts, and one more index.
            at[avail] = here - oldLength;
            length[avail] = static_cast<uint16_t>(oldLength + 1);
            ++avail;
            if ((avail & mask) == 0 && avail < kMaxCodes) {
                ++codeSize;
                mask = (1u << codeSize) - 1;
            }
        }
        uint32_t n = 1;
        const auto room = static_cast<uint32_t>(std::min<int64_t>(total - pos, kMaxCodes));
        if (code < clear) {
            indices[pos] = static_cast<uint8_t>(code);
            used[code] = 1;
        } else if (code + 1 == avail && old >= 0 && at[code] + length[code] > here) {
            // The string being defined: the previous one followed by its own first index.
            n = length[code];
            CopyEarlier(indices + pos, indices + at[code], std::min(n - 1, room));
            if (n <= room) indices[pos + n - 1] = indices[at[code]];
        } else {
            n = length[code];
            CopyEarlier(indices + pos, indices + at[code], std::min(n, room));
        }
        pos = std::min<int64_t>(pos + n, total);
        old = static_cast<int32_t>(code);
        oldLength = n;
    }
    return pos;
}

}  // namespace

Failure DecodeGif(std::span<const uint8_t> b, Pixel preferredKey, const DecodeLimits& limits,
                  Image& out) {
    if (b.size() < 13) return Fail(PictureFault::CutShort);
    const uint32_t width = Le16(&b[6]);
    const uint32_t height = Le16(&b[8]);
    if (width == 0 || height == 0) return Fail(PictureFault::Damaged);
    if (width > static_cast<uint32_t>(limits.maxWidth) ||
        height > static_cast<uint32_t>(limits.maxHeight))
        return {PictureFault::TooLarge, width, height};
    size_t at = 13;
    Frame f;
    if (b[10] & 0x80) {
        f.tableSize = 2u << (b[10] & 7);
        if (b.size() - at < 3 * size_t{f.tableSize}) return Fail(PictureFault::CutShort);
        f.table = &b[at];
        at += 3 * size_t{f.tableSize};
    }
    for (;;) {
        if (at >= b.size()) return Fail(PictureFault::CutShort);
        const uint8_t tag = b[at++];
        if (tag == 0x21) {
            if (at >= b.size()) return Fail(PictureFault::CutShort);
            const uint8_t label = b[at++];
            // The graphic control extension: its flags and the transparent index.
            if (label == 0xF9 && at + 5 <= b.size() && b[at] >= 4) {
                f.transparent = (b[at + 1] & 1) != 0 ? b[at + 4] : -1;
            }
            if (!GatherSubBlocks(b, at, nullptr)) return Fail(PictureFault::CutShort);
        } else if (tag == 0x2C) {
            if (b.size() - at < 10) return Fail(PictureFault::CutShort);
            f.x = Le16(&b[at]);
            f.y = Le16(&b[at + 2]);
            f.width = Le16(&b[at + 4]);
            f.height = Le16(&b[at + 6]);
            const uint8_t flags = b[at + 8];
            at += 9;
            f.interlaced = (flags & 0x40) != 0;
            if (flags & 0x80) {
                f.tableSize = 2u << (flags & 7);
                if (b.size() - at < 3 * size_t{f.tableSize}) return Fail(PictureFault::CutShort);
                f.table = &b[at];
                at += 3 * size_t{f.tableSize};
            }
            if (at >= b.size()) return Fail(PictureFault::CutShort);
            f.codeSize = b[at++];
            break;
        } else {
            return Fail(PictureFault::Damaged);  // the trailer (0x3B) before any picture, or junk
        }
    }
    if (f.table == nullptr || f.codeSize < 1 || f.codeSize > 11 || f.x + f.width > width ||
        f.y + f.height > height)
        return Fail(PictureFault::Damaged);
    thread_local ScratchBytes data;
    thread_local ScratchBytes indices;
    data.clear();
    // The frame's data is at most what is left of the file: one buffer, never moved.
    ReserveScratch(data, b.size() - at);
    if (!GatherSubBlocks(b, at, &data)) return Fail(PictureFault::CutShort);
    const int64_t total = int64_t{f.width} * f.height;
    ReserveScratch(indices, static_cast<size_t>(total) + kSlack);
    indices.resize(static_cast<size_t>(total) + kSlack);
    std::array<uint8_t, 256> used{};
    const int64_t written = Expand(data, f.codeSize, indices.data(), total, used);
    if (written < 0) return Fail(PictureFault::Damaged);

    // Index to pixel; 0 marks a transparent pixel until the key colour is known.
    std::array<Pixel, 256> colour{};
    for (uint32_t i = 0; i < f.tableSize && i < 256; ++i)
        colour[i] =
            rgb(f.table[size_t{3} * i], f.table[size_t{3} * i + 1], f.table[size_t{3} * i + 2]);
    if (f.transparent >= 0) colour[static_cast<size_t>(f.transparent)] = 0;

    if (Failure fail = AllocateImage(width, height, out)) return fail;
    const bool frameCovers = f.width == width && f.height == height;
    if (!frameCovers || written < total) std::fill(out.pixels.begin(), out.pixels.end(), Pixel{0});
    // Rows in stream order; an interlaced frame sends every 8th row, then the 4th, 2nd, 1st.
    uint32_t row = 0;
    int pass = 0;
    uint32_t step = f.interlaced ? 8 : 1;
    for (uint32_t r = 0; r < f.height; ++r) {
        const int64_t from = int64_t{r} * f.width;
        const int64_t count = std::clamp<int64_t>(written - from, 0, f.width);
        if (count == 0) break;
        const uint8_t* src = indices.data() + from;
        Pixel* dst = out.pixels.data() + size_t{f.y + row} * width + f.x;
        for (int64_t x = 0; x < count; ++x) dst[x] = colour[src[x]];
        row += step;
        while (f.interlaced && row >= f.height && pass < 3) {
            ++pass;
            row = (8u >> pass);
            step = (16u >> pass);
        }
    }
    bool transparent = !frameCovers || written < total;
    std::vector<Pixel> opaque;
    for (size_t i = 0; i < 256; ++i) {
        if (!used[i]) continue;
        if (colour[i] == 0)
            transparent = true;
        else
            opaque.push_back(colour[i]);
    }
    if (transparent) {
        const Pixel key = FreeKeyColour(opaque, preferredKey);
        std::replace(out.pixels.begin(), out.pixels.end(), Pixel{0}, key);
    }
    // A frame far smaller than its screen: the buffer of its indices is not kept at the
    // size of the largest picture ever read.
    if (indices.capacity() > (size_t{16} << 20)) ScratchBytes().swap(indices);
    if (data.capacity() > (size_t{16} << 20)) ScratchBytes().swap(data);
    return {};
}

}  // namespace tk::decode
