/*
 * Turns the bytes of an icon file into the body that ReplaceExeIcon writes behind the executable's
 * 40-byte image header. PrepareIconPatch lists the images through ReadIcoDirectory, keeps those of
 * 32 x 32 and ranks them by depth. A file whose single image already has the standard 4 or 8 bit
 * layout gives its bytes unchanged; otherwise the first candidate that decodes goes through
 * QuantizeTo8Bit, which builds a colour table and stores one table index per pixel. The functions
 * share no state, and the patch is filled in only on success.
 */
#include "distribution/ico_convert.h"

#include <algorithm>
#include <string>
#include <vector>
#include "toolkit/paths.h"

namespace {

constexpr int kSide = 32;
// 6 x 7 x 6 levels make 252 colours, so the cube fits a table of 256 and the last four entries
// stay black.
constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;

bool opaque(uint32_t argb) {
    return (argb >> 24) >= 128;
}

// Rounds a channel to the nearest level: 128 on 6 levels gives (128 * 5 + 127) / 255 = 3, which
// levelValue turns back into 153.
uint8_t level(uint32_t channel, int levels) {
    return static_cast<uint8_t>((channel * static_cast<uint32_t>(levels - 1) + 127) / 255);
}

uint8_t levelValue(int index, int levels) {
    return static_cast<uint8_t>((index * 255 + (levels - 1) / 2) / (levels - 1));
}

uint16_t u16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
           (uint32_t{b[at + 3]} << 24);
}

// A 32 x 32 bitmap that the executable can take byte for byte: 4 or 8 bits per pixel,
// uncompressed, the standard header and a full colour table.
bool usableAsGiven(const IcoEntry& e, std::span<const uint8_t> data) {
    if (e.png || (e.bitCount != 4 && e.bitCount != 8)) {
        return false;
    }
    const size_t body = e.bitCount == 4 ? kIconBody4 : kIconBody8;
    // Reading up to offset 36 relies on ReadIcoDirectory, which refuses a non-PNG image of less
    // than 40 bytes.
    const uint32_t colors = u32(data, 32);
    // A count of 0 stands for the full table, so both 0 and 16 pass at 4 bits. A shorter table
    // would shift the bitmap away from its place in the fixed-size body.
    return u32(data, 0) == 40 && u32(data, 16) == 0 && u16(data, 12) == 1 &&
           (colors == 0 || colors == (1u << e.bitCount)) && data.size() >= 40 + body;
}

}  // namespace

std::vector<uint8_t> QuantizeTo8Bit(const IconPixels& pixels) {
    std::vector<uint32_t> colors;
    bool anyTransparent = false;
    for (uint32_t p : pixels.argb) {
        if (opaque(p)) {
            colors.push_back(p & 0xFFFFFFu);
        } else {
            anyTransparent = true;
        }
    }
    if (anyTransparent) {
        colors.push_back(0);  // transparent pixels are black under a set mask bit
    }
    // The order serves twice: unique drops only neighbouring duplicates, and indexOf searches by
    // halves.
    std::sort(colors.begin(), colors.end());
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    // The black added for transparency counts too: 256 opaque colours without black plus one
    // transparent pixel make 257 and lead to the cube.
    const bool exact = colors.size() <= 256;

    std::vector<uint8_t> body(kIconBody8, 0);
    if (exact) {
        for (size_t i = 0; i < colors.size(); ++i) {
            body[4 * i] = static_cast<uint8_t>(colors[i]);
            body[4 * i + 1] = static_cast<uint8_t>(colors[i] >> 8);
            body[4 * i + 2] = static_cast<uint8_t>(colors[i] >> 16);
        }
    } else {
        for (int r = 0; r < kRedLevels; ++r) {
            for (int g = 0; g < kGreenLevels; ++g) {
                for (int b = 0; b < kBlueLevels; ++b) {
                    // Must stay the same formula as in indexOf, or pixels would point at other
                    // colours; the last corner (5, 6, 5) gives 251.
                    const size_t i = (static_cast<size_t>(r) * kGreenLevels + g) * kBlueLevels + b;
                    body[4 * i] = levelValue(b, kBlueLevels);
                    body[4 * i + 1] = levelValue(g, kGreenLevels);
                    body[4 * i + 2] = levelValue(r, kRedLevels);
                }
            }
        }
    }
    const auto indexOf = [&](uint32_t rgb) -> uint8_t {
        if (exact) {
            const auto it = std::lower_bound(colors.begin(), colors.end(), rgb);
            return static_cast<uint8_t>(it - colors.begin());
        }
        const int r = level((rgb >> 16) & 0xFF, kRedLevels);
        const int g = level((rgb >> 8) & 0xFF, kGreenLevels);
        const int b = level(rgb & 0xFF, kBlueLevels);
        return static_cast<uint8_t>((r * kGreenLevels + g) * kBlueLevels + b);
    };
    // The table takes bytes 0 to 1023, the colour bitmap starts at 1024 and the mask at 2048. Rows
    // of 32 and 4 bytes need no padding.
    const size_t xorAt = size_t{256} * 4;
    const size_t andAt = xorAt + size_t{kSide} * kSide;
    // This is 0 either way: black sorts first in an exact table and is the first corner of the
    // cube.
    const uint8_t black = indexOf(0);
    for (int y = 0; y < kSide; ++y) {
        const auto row = static_cast<size_t>(kSide - 1 - y);  // bottom row first
        for (int x = 0; x < kSide; ++x) {
            const uint32_t p = pixels.at(x, y);
            const auto col = static_cast<size_t>(x);
            if (opaque(p)) {
                body[xorAt + row * kSide + col] = indexOf(p & 0xFFFFFFu);
            } else {
                body[xorAt + row * kSide + col] = black;
                // The leftmost pixel is the highest bit: pixel (10, 0) lies in stored row 31 and
                // sets 0x20 in mask byte 31 * 4 + 1 = 125.
                body[andAt + row * 4 + col / 8] |= static_cast<uint8_t>(0x80u >> (col % 8));
            }
        }
    }
    return body;
}

tk::Status PrepareIconPatch(std::span<const uint8_t> ico, std::string_view icoPath,
                            IconPatch& out) {
    std::vector<IcoEntry> entries;
    if (tk::Status s = ReadIcoDirectory(ico, icoPath, entries); !s) {
        return s;
    }
    // These point into `entries`, which must not change while they are in use.
    std::vector<const IcoEntry*> candidates;
    for (const IcoEntry& e : entries) {
        if (e.width == kSide && e.height == kSide) {
            candidates.push_back(&e);
        }
    }
    const std::string name = "「" + tk::DisplayPath(icoPath) + "」";
    if (candidates.empty()) {
        return tk::Status::failure("アイコンファイル" + name + "には32x32の画像がありません。");
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const IcoEntry* a, const IcoEntry* b) { return a->bitCount > b->bitCount; });
    const IcoEntry& first = *candidates.front();
    const std::span<const uint8_t> firstData = ico.subspan(first.offset, first.size);
    if (entries.size() == 1 && usableAsGiven(first, firstData)) {
        const size_t body = first.bitCount == 4 ? kIconBody4 : kIconBody8;
        out.bitCount = static_cast<uint8_t>(first.bitCount);
        out.body.assign(firstData.begin() + 40,
                        firstData.begin() + 40 + static_cast<ptrdiff_t>(body));
        out.converted = false;
        return tk::Status::success();
    }
    // The deepest image that decodes is used; a damaged one gives way to the next.
    IconPixels pixels;
    bool decoded = false;
    std::string firstReason;
    for (const IcoEntry* e : candidates) {
        tk::Status s = DecodeIconImage(ico.subspan(e->offset, e->size), e->png, pixels);
        // QuantizeTo8Bit walks a fixed 32 x 32 grid, so the decoded size has to be right, not just
        // the size listed in the directory.
        if (s && (pixels.width != kSide || pixels.height != kSide)) {
            s = tk::Status::failure("中身が32x32の画像ではありません。");
        }
        if (s) {
            decoded = true;
            break;
        }
        // The reason reported is that of the deepest image, the one that would have been
        // preferred.
        if (firstReason.empty()) {
            firstReason = s.reason;
        }
    }
    if (!decoded) {
        return tk::Status::failure("アイコンファイル" + name + "の32x32の画像を読み取れません。" +
                                   firstReason);
    }
    out.bitCount = 8;
    out.body = QuantizeTo8Bit(pixels);
    out.converted = true;
    return tk::Status::success();
}
