// BMP decoding: every form the platform's picture loading reads, decoded straight into the
// picture's image row by row. The checks refuse what the platform would show as garbage
// (a colour index past the colour table, rows past the end of the file) with a reason.
#include <algorithm>
#include <bit>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "toolkit/picture_decoders.h"

namespace tk::decode {
namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

uint32_t Le16(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | (Le16(p + 2) << 16);
}

struct Header {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = kRgb;
    uint32_t coloursUsed = 0;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    size_t pixelOffset = 0;
    size_t paletteOffset = 0;
};

bool KnownHeaderSize(uint32_t s) {
    return s == 12 || s == 40 || s == 52 || s == 56 || s == 108 || s == 124;
}

Failure ReadHeader(std::span<const uint8_t> b, Header& h) {
    if (b.size() < 18) return Fail(PictureFault::CutShort);
    h.headerSize = Le32(b.data() + 14);
    if (!KnownHeaderSize(h.headerSize)) {
        // The OS/2 2.x headers (16 to 64 bytes) are real BMPs the platform does not read.
        return Fail(h.headerSize >= 16 && h.headerSize <= 64 ? PictureFault::Unsupported
                                                             : PictureFault::Damaged);
    }
    if (b.size() < 14 + size_t{h.headerSize}) return Fail(PictureFault::CutShort);
    const uint8_t* p = b.data();
    h.pixelOffset = Le32(p + 10);
    h.paletteOffset = 14 + size_t{h.headerSize};
    if (h.headerSize == 12) {
        h.width = Le16(p + 18);
        h.height = Le16(p + 20);
        h.bitsPerPixel = Le16(p + 24);
        if (h.bitsPerPixel != 1 && h.bitsPerPixel != 4 && h.bitsPerPixel != 8 &&
            h.bitsPerPixel != 24)
            return Fail(PictureFault::Damaged);
        if (h.bitsPerPixel <= 8) h.coloursUsed = 1u << h.bitsPerPixel;
    } else {
        h.width = static_cast<int32_t>(Le32(p + 18));
        const int64_t height = static_cast<int32_t>(Le32(p + 22));
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.bitsPerPixel = Le16(p + 28);
        h.compression = Le32(p + 30);
        h.coloursUsed = Le32(p + 46);
    }
    const uint32_t bpp = h.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(PictureFault::Damaged);
    switch (h.compression) {
        case kRgb:
            break;
        case kRle8:
        case kRle4:
            if (bpp != (h.compression == kRle8 ? 8u : 4u) || h.topDown)
                return Fail(PictureFault::Damaged);
            break;
        case kBitFields:
            if (bpp != 16 && bpp != 32) return Fail(PictureFault::Damaged);
            break;
        default:
            return Fail(PictureFault::Unsupported);  // JPEG or PNG inside a BMP, and the like
    }
    if (h.width <= 0 || h.height <= 0) return Fail(PictureFault::Damaged);

    if (bpp == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (bpp == 32) {
        h.masks[0] = 0xFF0000;
        h.masks[1] = 0x00FF00;
        h.masks[2] = 0x0000FF;
    }
    if (h.compression == kBitFields) {
        // The three masks follow a 40-byte header; the longer headers hold them.
        if (h.headerSize == 40) {
            if (b.size() < 14 + 40 + 12) return Fail(PictureFault::CutShort);
            h.paletteOffset += 12;
        }
        for (int i = 0; i < 3; ++i) h.masks[i] = Le32(p + 54 + ptrdiff_t{4} * i);
    }
    if (bpp <= 8) {
        const uint32_t most = 1u << bpp;
        if (h.coloursUsed == 0 || h.coloursUsed > most) h.coloursUsed = most;
    } else {
        h.coloursUsed = 0;  // a colour table of a true-colour picture only advises a display
    }
    return {};
}

// Up to 256 palette colours; the entries past the table are 0, which no decoded pixel can be
// (every pixel's top byte is 0xFF), so the rows can be checked after they are written.
Failure ReadPalette(std::span<const uint8_t> b, const Header& h, Pixel (&palette)[256]) {
    std::fill(std::begin(palette), std::end(palette), Pixel{0});
    const size_t entry = h.headerSize == 12 ? 3 : 4;
    const size_t bytes = entry * h.coloursUsed;
    if (h.paletteOffset > b.size() || b.size() - h.paletteOffset < bytes)
        return Fail(PictureFault::CutShort);
    const uint8_t* p = b.data() + h.paletteOffset;
    for (uint32_t i = 0; i < h.coloursUsed; ++i, p += entry) palette[i] = rgb(p[2], p[1], p[0]);
    return {};
}

// How a bit field's value becomes 8 bits, as the platform does it: a wider field keeps its
// top 8 bits; a narrower one is moved to the top of the byte and repeated once below.
// A 16-bit picture then passes through 5 bits a channel, the platform's 16-bit form.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    bool via555 = false;
    uint32_t operator()(uint32_t v) const {
        if (bits == 0) return 0;
        const uint32_t c = (v & mask) >> shift;
        uint32_t f = 0;
        if (bits >= 8) {
            f = c >> (bits - 8);
        } else {
            f = (c << (8 - bits)) & 0xFF;
            f |= f >> bits;
        }
        if (via555) f = (f & 0xF8) | (f >> 5);
        return f;
    }
};

Channel ChannelOf(uint32_t mask, uint32_t bitsPerPixel) {
    Channel c;
    c.mask = mask;
    c.via555 = bitsPerPixel == 16;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::countr_one(mask >> c.shift);
    return c;
}

void RowPalette(const uint8_t* src, Pixel* dst, int64_t width, uint32_t bpp,
                const Pixel (&palette)[256]) {
    if (bpp == 8) {
        for (int64_t x = 0; x < width; ++x) dst[x] = palette[src[x]];
    } else if (bpp == 4) {
        int64_t x = 0;
        for (; x + 1 < width; x += 2) {
            const uint8_t v = src[x / 2];
            dst[x] = palette[v >> 4];
            dst[x + 1] = palette[v & 15];
        }
        if (x < width) dst[x] = palette[src[x / 2] >> 4];
    } else {
        for (int64_t x = 0; x < width; ++x) dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
    }
}

// Blue, green, red in memory is 0x00RRGGBB read as a little-endian word; the last pixel of
// a row is read byte by byte, as its word would reach past the row.
void Row24Words(const uint8_t* src, Pixel* dst, int64_t width, int64_t from) {
    int64_t x = from;
    for (; x + 1 < width; ++x) dst[x] = Le32(src + 3 * x) | 0xFF000000u;
    const uint8_t* last = src + 3 * x;
    dst[x] = rgb(last[2], last[1], last[0]);
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// Four pixels from each 16 bytes read (12 used) with one byte shuffle, where the processor
// has SSSE3 (every x86 processor of the last fifteen years); the tail goes word by word.
__attribute__((target("ssse3"))) void Row24Shuffled(const uint8_t* src, Pixel* dst, int64_t width) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int64_t x = 0;
    // The 16 bytes read must lie inside the row's 3 * width: 4 pixels need 12 of them.
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_or_si128(_mm_shuffle_epi8(in, order), opaque));
    }
    Row24Words(src, dst, width, x);
}

void Row24(const uint8_t* src, Pixel* dst, int64_t width) {
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        Row24Shuffled(src, dst, width);
    } else {
        Row24Words(src, dst, width, 0);
    }
}
#else
void Row24(const uint8_t* src, Pixel* dst, int64_t width) {
    Row24Words(src, dst, width, 0);
}
#endif

bool RowIsInPalette(const Pixel* row, int64_t width) {
    Pixel all = 0xFFFFFFFFu;
    for (int64_t x = 0; x < width; ++x) all &= row[x];
    return (all >> 24) == 0xFF;
}

Failure DecodeUncompressed(std::span<const uint8_t> b, const Header& h, const Pixel (&palette)[256],
                           Image& out) {
    const int64_t stride = (h.width * h.bitsPerPixel + 31) / 32 * 4;
    if (h.pixelOffset > b.size() ||
        static_cast<int64_t>((b.size() - h.pixelOffset) / static_cast<size_t>(stride)) < h.height)
        return Fail(PictureFault::CutShort);
    if (Failure f = AllocateImage(h.width, h.height, out)) return f;
    const Channel red = ChannelOf(h.masks[0], h.bitsPerPixel);
    const Channel green = ChannelOf(h.masks[1], h.bitsPerPixel);
    const Channel blue = ChannelOf(h.masks[2], h.bitsPerPixel);
    const bool plain32 = h.bitsPerPixel == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 &&
                         h.masks[2] == 0xFF;
    for (int64_t y = 0; y < h.height; ++y) {
        const uint8_t* src = b.data() + h.pixelOffset + static_cast<size_t>(y * stride);
        const int64_t row = h.topDown ? y : h.height - 1 - y;
        Pixel* dst = out.pixels.data() + static_cast<size_t>(row * h.width);
        switch (h.bitsPerPixel) {
            case 24:
                Row24(src, dst, h.width);
                break;
            case 32:
                if (plain32) {
                    std::memcpy(dst, src, static_cast<size_t>(h.width) * 4);
                    for (int64_t x = 0; x < h.width; ++x) dst[x] |= 0xFF000000u;
                    break;
                }
                for (int64_t x = 0; x < h.width; ++x, src += 4) {
                    const uint32_t v = Le32(src);
                    dst[x] = 0xFF000000u | (red(v) << 16) | (green(v) << 8) | blue(v);
                }
                break;
            case 16:
                for (int64_t x = 0; x < h.width; ++x, src += 2) {
                    const uint32_t v = Le16(src);
                    dst[x] = 0xFF000000u | (red(v) << 16) | (green(v) << 8) | blue(v);
                }
                break;
            default:
                RowPalette(src, dst, h.width, h.bitsPerPixel, palette);
                if (!RowIsInPalette(dst, h.width)) return Fail(PictureFault::Damaged);
                break;
        }
    }
    return {};
}

// RLE8 and RLE4: runs of one index (two alternating ones for RLE4), literal stretches, and
// the escapes for end of line, end of picture and a jump. Rows run bottom-up; what a run
// would write past the right edge is dropped, and pixels no code reaches keep colour 0 of
// the table, as on the platform.
Failure DecodeRle(std::span<const uint8_t> b, const Header& h, const Pixel (&palette)[256],
                  Image& out) {
    if (h.pixelOffset > b.size()) return Fail(PictureFault::CutShort);
    if (Failure f = AllocateImage(h.width, h.height, out)) return f;
    std::fill(out.pixels.begin(), out.pixels.end(), palette[0]);
    const bool four = h.compression == kRle4;
    const uint8_t* p = b.data() + h.pixelOffset;
    const uint8_t* const end = b.data() + b.size();
    int64_t x = 0;
    int64_t y = 0;  // counted from the bottom row
    Pixel seen = 0xFFFFFFFFu;
    auto put = [&](int64_t at, uint32_t index) {
        const Pixel c = palette[index];
        seen &= c;
        out.pixels[static_cast<size_t>((h.height - 1 - y) * h.width + at)] = c;
    };
    while (y < h.height) {
        if (end - p < 2) return Fail(PictureFault::CutShort);
        const uint32_t count = p[0];
        const uint32_t value = p[1];
        p += 2;
        if (count > 0) {
            const int64_t stop = std::min<int64_t>(x + count, h.width);
            for (int64_t i = 0; x + i < stop; ++i)
                put(x + i, four ? ((i & 1) != 0 ? value & 15 : value >> 4) : value);
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // jump right and up
            if (end - p < 2) return Fail(PictureFault::CutShort);
            x += p[0];
            y += p[1];
            p += 2;
        } else {  // `value` literal indices, padded to a whole number of 16-bit words
            const size_t bytes = four ? (value + 1) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (static_cast<size_t>(end - p) < padded) return Fail(PictureFault::CutShort);
            const int64_t stop = std::min<int64_t>(x + value, h.width);
            for (int64_t i = 0; x + i < stop; ++i)
                put(x + i, four ? ((i & 1) != 0 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            x += value;
            p += padded;
        }
    }
    if ((seen >> 24) != 0xFF) return Fail(PictureFault::Damaged);
    return {};
}

}  // namespace

Failure DecodeBmp(std::span<const uint8_t> b, const DecodeLimits& limits, Image& out) {
    Header h;
    if (Failure f = ReadHeader(b, h)) return f;
    if (h.width > limits.maxWidth || h.height > limits.maxHeight)
        return {PictureFault::TooLarge, h.width, h.height};
    Pixel palette[256];
    if (h.bitsPerPixel <= 8) {
        if (Failure f = ReadPalette(b, h, palette)) return f;
    }
    Failure f = h.compression == kRle8 || h.compression == kRle4
                    ? DecodeRle(b, h, palette, out)
                    : DecodeUncompressed(b, h, palette, out);
    if (f) out = Image();
    return f;
}

}  // namespace tk::decode
