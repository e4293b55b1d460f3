// Generated fixtures for the icon patch: the program's own executable layout and icon
// files of every kind the patch meets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "distribution/ico_file.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
inline void append16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void append32(Bytes& b, uint32_t v) {
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}
inline void appendBe32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// Bytes that differ from their neighbours, so that a misplaced write always shows.
inline uint8_t noise(size_t i, uint32_t seed) {
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u + seed * 40503u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<uint8_t>(x);
}

// The file offsets of the program's own executable.
constexpr size_t kLfanew = 184;
constexpr size_t kResourceRaw = 0x1F000;
constexpr uint32_t kResourceRva = 0x22000;
constexpr size_t kGroup = 0x1F2F4;  // G
constexpr size_t kImage = 0x1F308;  // G + 20
constexpr size_t kExeSize = 0x1FC00;

// A PE32 executable with exactly the program's own layout: e_lfanew 184, three sections
// (code, data, resources), the resource section at RVA 0x22000 and file offset 0x1F000
// holding RT_VERSION (1, language 1041), RT_GROUP_ICON (1) and RT_ICON (30001), the data
// entries at section offsets 184, 200 and 216, the group data at 0x1F2F4 and the 2216-byte
// 8-bit image at 0x1F308 that ends at the section's virtual size 0xBB0.
inline Bytes MakeDataModelExe() {
    Bytes b(kExeSize, 0);
    for (size_t i = 0x1000; i < kResourceRaw; ++i) {
        b[i] = noise(i, 1);  // code and data
    }
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 60, kLfanew);
    const size_t pe = kLfanew;
    b[pe] = 'P';
    b[pe + 1] = 'E';
    put16(b, pe + 4, 0x14C);  // i386
    put16(b, pe + 6, 3);      // sections
    put16(b, pe + 20, 224);   // SizeOfOptionalHeader
    put16(b, pe + 22, 0x010F);
    const size_t opt = pe + 24;
    put16(b, opt, 0x10B);  // PE32
    put32(b, opt + 16, 0x1000);
    put32(b, opt + 28, 0x400000);
    put32(b, opt + 32, 0x1000);
    put32(b, opt + 36, 0x200);
    put32(b, opt + 56, 0x23000);  // SizeOfImage
    put32(b, opt + 60, 0x1000);   // SizeOfHeaders
    put16(b, opt + 68, 2);        // GUI
    put32(b, opt + 92, 16);
    put32(b, opt + 96 + 2 * 8, kResourceRva);
    put32(b, opt + 96 + 2 * 8 + 4, 0xBB0);
    const size_t table = opt + 224;
    const struct {
        const char* name;
        uint32_t va, vsize, rawSize, raw;
    } sections[] = {{".text", 0x1000, 0x1C000, 0x1C000, 0x1000},
                    {".data", 0x1D000, 0x5000, 0x2000, 0x1D000},
                    {".rsrc", kResourceRva, 0xBB0, 0xC00, kResourceRaw}};
    for (size_t s = 0; s < 3; ++s) {
        const size_t h = table + 40 * s;
        for (size_t k = 0; sections[s].name[k] != '\0'; ++k) {
            b[h + k] = static_cast<uint8_t>(sections[s].name[k]);
        }
        put32(b, h + 8, sections[s].vsize);
        put32(b, h + 12, sections[s].va);
        put32(b, h + 16, sections[s].rawSize);
        put32(b, h + 20, sections[s].raw);
    }
    const size_t r = kResourceRaw;
    // Root directory, then the type directories, then the name directories, each group in
    // the order RT_VERSION, RT_GROUP_ICON, RT_ICON.
    const uint32_t types[3] = {16, 14, 3};
    const uint32_t names[3] = {1, 1, 30001};
    put16(b, r + 14, 3);
    for (size_t k = 0; k < 3; ++k) {
        put32(b, r + 16 + 8 * k, types[k]);
        put32(b, r + 16 + 8 * k + 4, 0x80000000u | static_cast<uint32_t>(40 + 24 * k));
        const size_t typeDir = r + 40 + 24 * k;
        put16(b, typeDir + 14, 1);
        put32(b, typeDir + 16, names[k]);
        put32(b, typeDir + 20, 0x80000000u | static_cast<uint32_t>(112 + 24 * k));
        const size_t nameDir = r + 112 + 24 * k;
        put16(b, nameDir + 14, 1);
        put32(b, nameDir + 16, 1041);
        put32(b, nameDir + 20, static_cast<uint32_t>(184 + 16 * k));
    }
    put32(b, r + 184, kResourceRva + 232);  // version data, up to the group data
    put32(b, r + 188, 0x2F4 - 232);
    put32(b, r + 200, 0x222F4);
    put32(b, r + 204, 20);
    put32(b, r + 216, 0x22308);
    put32(b, r + 220, 2216);
    for (size_t i = r + 232; i < kGroup; ++i) {
        b[i] = noise(i, 2);
    }
    const size_t g = kGroup;
    put16(b, g + 2, 1);
    put16(b, g + 4, 1);
    b[g + 6] = 32;
    b[g + 7] = 32;
    put16(b, g + 10, 1);
    put16(b, g + 12, 8);
    put32(b, g + 14, 2216);
    put16(b, g + 18, 30001);
    const size_t img = kImage;
    put32(b, img, 40);
    put32(b, img + 4, 32);
    put32(b, img + 8, 64);
    put16(b, img + 12, 1);
    put16(b, img + 14, 8);
    put32(b, img + 20, 1152);
    put32(b, img + 24, 3780);
    put32(b, img + 28, 3780);
    for (size_t i = img + 40; i < img + 2216; ++i) {
        b[i] = noise(i, 3);
    }
    return b;
}

// A single-image icon file of a 32 x 32 bitmap at 4 (766 bytes) or 8 (2238 bytes) bits per
// pixel, the kinds the executable takes as they are.
inline Bytes MakeClassicIco(int bits, uint32_t seed) {
    const size_t colors = size_t{1} << bits;
    const size_t body = colors * 4 + 32 * 32 * static_cast<size_t>(bits) / 8 + 128;
    Bytes b;
    append16(b, 0);
    append16(b, 1);
    append16(b, 1);
    b.push_back(32);
    b.push_back(32);
    b.push_back(bits == 4 ? 16 : 0);
    b.push_back(0);
    append16(b, 1);
    append16(b, static_cast<uint32_t>(bits));
    append32(b, static_cast<uint32_t>(40 + body));
    append32(b, 22);
    append32(b, 40);
    append32(b, 32);
    append32(b, 64);
    append16(b, 1);
    append16(b, static_cast<uint32_t>(bits));
    append32(b, 0);
    append32(b, static_cast<uint32_t>(body - colors * 4));
    for (int k = 0; k < 4; ++k) {
        append32(b, 0);
    }
    for (size_t i = 0; i < body; ++i) {
        b.push_back(noise(i, seed));
    }
    return b;
}

// A single-image icon file of a real picture at 4 or 8 bits per pixel (at most 16 colours
// for 4 bits), laid out as MakeClassicIco's: 766 or 2238 bytes.
inline Bytes MakeClassicIcoOf(const IconPixels& p, int bits) {
    Bytes ico = MakeClassicIco(bits, 0);
    const size_t colors = size_t{1} << bits;
    std::vector<uint32_t> palette = {0};  // transparent pixels are black under the mask
    for (uint32_t c : p.argb) {
        if ((c >> 24) >= 128 &&
            std::find(palette.begin(), palette.end(), c & 0xFFFFFFu) == palette.end()) {
            palette.push_back(c & 0xFFFFFFu);
        }
    }
    if (palette.size() > colors) {
        return {};
    }
    std::fill(ico.begin() + 62, ico.end(), 0);
    for (size_t i = 0; i < palette.size(); ++i) {
        put32(ico, 62 + 4 * i, palette[i]);
    }
    const size_t xorAt = 62 + 4 * colors;
    const size_t stride = 32 * static_cast<size_t>(bits) / 8;
    const size_t andAt = xorAt + stride * 32;
    for (size_t y = 0; y < 32; ++y) {
        const size_t row = 31 - y;
        for (size_t x = 0; x < 32; ++x) {
            const uint32_t c = p.argb[y * 32 + x];
            const bool shown = (c >> 24) >= 128;
            const size_t index =
                shown
                    ? static_cast<size_t>(std::find(palette.begin(), palette.end(), c & 0xFFFFFFu) -
                                          palette.begin())
                    : 0;
            if (bits == 8) {
                ico[xorAt + row * stride + x] = static_cast<uint8_t>(index);
            } else {
                ico[xorAt + row * stride + x / 2] |=
                    static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
            }
            if (!shown) {
                ico[andAt + row * 4 + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
            }
        }
    }
    return ico;
}

// A DIB image entry (header, colour bitmap, AND mask) at 24 or 32 bits per pixel.
inline Bytes MakeTrueColourImage(const IconPixels& p, int bits) {
    Bytes b;
    const auto w = static_cast<size_t>(p.width);
    const auto h = static_cast<size_t>(p.height);
    const size_t stride = (w * static_cast<size_t>(bits) + 31) / 32 * 4;
    const size_t maskStride = (w + 31) / 32 * 4;
    append32(b, 40);
    append32(b, static_cast<uint32_t>(p.width));
    append32(b, static_cast<uint32_t>(2 * p.height));
    append16(b, 1);
    append16(b, static_cast<uint32_t>(bits));
    append32(b, 0);
    append32(b, static_cast<uint32_t>((stride + maskStride) * h));
    for (int k = 0; k < 4; ++k) {
        append32(b, 0);
    }
    const size_t xorAt = b.size();
    b.resize(xorAt + stride * h + maskStride * h, 0);
    const size_t andAt = xorAt + stride * h;
    for (size_t y = 0; y < h; ++y) {
        const size_t row = h - 1 - y;
        for (size_t x = 0; x < w; ++x) {
            const uint32_t c = p.argb[y * w + x];
            const size_t at = xorAt + row * stride + x * static_cast<size_t>(bits / 8);
            b[at] = static_cast<uint8_t>(c);
            b[at + 1] = static_cast<uint8_t>(c >> 8);
            b[at + 2] = static_cast<uint8_t>(c >> 16);
            if (bits == 32) {
                b[at + 3] = static_cast<uint8_t>(c >> 24);
            }
            if ((c >> 24) < 128) {
                b[andAt + row * maskStride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
            }
        }
    }
    return b;
}

inline uint32_t crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

// A PNG of the pixels (RGBA, 8 bits per channel), compressed with stored deflate blocks:
// a valid file that every decoder reads.
inline Bytes MakePng(const IconPixels& p) {
    Bytes raw;
    for (int32_t y = 0; y < p.height; ++y) {
        raw.push_back(0);  // no filter
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t c = p.at(x, y);
            raw.push_back(static_cast<uint8_t>(c >> 16));
            raw.push_back(static_cast<uint8_t>(c >> 8));
            raw.push_back(static_cast<uint8_t>(c));
            raw.push_back(static_cast<uint8_t>(c >> 24));
        }
    }
    Bytes z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        append16(z, static_cast<uint32_t>(n));
        append16(z, static_cast<uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                 raw.begin() + static_cast<ptrdiff_t>(at + n));
    }
    uint32_t a = 1;
    uint32_t s = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        s = (s + a) % 65521;
    }
    appendBe32(z, (s << 16) | a);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&png](const char* type, const Bytes& data) {
        appendBe32(png, static_cast<uint32_t>(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        appendBe32(png, crc32(png.data() + start, png.size() - start));
    };
    Bytes ihdr;
    appendBe32(ihdr, static_cast<uint32_t>(p.width));
    appendBe32(ihdr, static_cast<uint32_t>(p.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// An icon file holding the given image entries (each a DIB or a PNG), in that order.
inline Bytes MakeIco(const std::vector<std::pair<IconPixels, Bytes>>& images) {
    Bytes b;
    append16(b, 0);
    append16(b, 1);
    append16(b, static_cast<uint32_t>(images.size()));
    size_t offset = 6 + 16 * images.size();
    for (const auto& [pixels, data] : images) {
        b.push_back(static_cast<uint8_t>(pixels.width));
        b.push_back(static_cast<uint8_t>(pixels.height));
        b.push_back(0);
        b.push_back(0);
        append16(b, 1);
        const bool png = data.size() >= 4 && data[0] == 0x89;
        append16(b, png ? 32u : static_cast<uint32_t>(data[14] | (data[15] << 8)));
        append32(b, static_cast<uint32_t>(data.size()));
        append32(b, static_cast<uint32_t>(offset));
        offset += data.size();
    }
    for (const auto& image : images) {
        b.insert(b.end(), image.second.begin(), image.second.end());
    }
    return b;
}

// A picture of a given size: a disc of opaque colours on a transparent ground; colours
// picks how many different colours the disc uses (few, or a full gradient).
inline IconPixels MakeDisc(int32_t side, bool gradient) {
    IconPixels p;
    p.width = side;
    p.height = side;
    p.argb.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    const int32_t c = side / 2;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const int32_t d = (x - c) * (x - c) + (y - c) * (y - c);
            uint32_t argb = 0x00FFFFFFu & (static_cast<uint32_t>(x * 7 + y) * 0x010203u);
            if (d < (c - 1) * (c - 1)) {
                const uint32_t r = gradient ? static_cast<uint32_t>(x * 255 / (side - 1)) : 200;
                const uint32_t g = gradient ? static_cast<uint32_t>(y * 255 / (side - 1))
                                            : static_cast<uint32_t>(x < c ? 40 : 120);
                const uint32_t bl = gradient ? static_cast<uint32_t>((x + y) * 127 / side) : 30;
                argb = 0xFF000000u | (r << 16) | (g << 8) | bl;
            }
            p.argb[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
                argb;
        }
    }
    return p;
}

}  // namespace fixtures
