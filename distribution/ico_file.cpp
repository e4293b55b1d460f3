/*
 * Reads icon files and decodes their images into ARGB pixels, top row first. ReadIconFile loads
 * the bytes, has ReadIcoDirectory check that each image lies inside the file, and refuses sizes
 * outside the limit before handing the bytes over. The directory pass takes width and height from
 * each image's own header and notes whether it is a PNG. DecodeIconImage then needs that flag and
 * the image's slice of the file, and passes them to stb_image or to the bitmap decoder here.
 * Decoding errors carry no file name; PrepareIconPatch adds it.
 */
#include "distribution/ico_file.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include "toolkit/paths.h"

#include "toolkit/file_guard.h"

namespace {

// The three readers check no bounds, so callers make sure of the length first. Icon and bitmap
// fields are little-endian, PNG fields big-endian.
uint16_t u16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
           (uint32_t{b[at + 3]} << 24);
}
uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(std::span<const uint8_t> data) {
    return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
}

tk::Status bad(const char* why) {
    return tk::Status::failure(why);
}

tk::Status decodePng(std::span<const uint8_t> data, IconPixels& out) {
    // stb_image takes the length as an int, so a longer span could not be passed on correctly.
    if (data.size() > static_cast<size_t>(INT_MAX)) {
        return bad("PNG画像が大きすぎます。");
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    // The size is checked before decoding: a small PNG can expand to gigabytes.
    if (stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels) &&
        (w > tk::kIconImageLimit || h > tk::kIconImageLimit)) {
        return bad("the PNG image is larger than 256 x 256.");
    }
    // Asking for 4 channels gives RGBA whatever the PNG holds. Data whose size could not be read
    // above also comes here, and fails with the library's reason.
    unsigned char* rgba =
        stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 4);
    if (rgba == nullptr) {
        return tk::Status::failure(std::string("PNG画像を読み取れません(") + stbi_failure_reason() +
                                   ")。");
    }
    out.width = w;
    out.height = h;
    out.argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const unsigned char* p = rgba + 4 * i;
        // Reorders RGBA bytes into one ARGB value: 10 20 30 FF (hex) becomes 0xFF102030.
        out.argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) |
                      uint32_t{p[2]};
    }
    stbi_image_free(rgba);
    return tk::Status::success();
}

// Checks everything that can fail before it touches `out`, so a refused image leaves the earlier
// contents there.
tk::Status decodeBitmap(std::span<const uint8_t> data, IconPixels& out) {
    if (data.size() < 40) {
        return bad("画像が40バイトのヘッダーより短いです。");
    }
    const uint32_t headerSize = u32(data, 0);
    const auto width = static_cast<int32_t>(u32(data, 4));
    // An icon's bitmap header counts the colour bitmap and the mask together, so a 32 x 32 image
    // says 64 here.
    const auto doubledHeight = static_cast<int32_t>(u32(data, 8));
    const uint16_t bits = u16(data, 14);
    const uint32_t compression = u32(data, 16);
    const uint32_t colorsUsed = u32(data, 32);
    // The colour table begins where the header ends, so a longer header is accepted as long as it
    // lies inside the data.
    if (headerSize < 40 || headerSize > data.size()) {
        return bad("画像のヘッダーが壊れています。");
    }
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 ||
        doubledHeight % 2 != 0) {
        return bad("アイコンにはありえない大きさの画像です。");
    }
    if (compression != 0) {
        return bad("アイコンでは使われない方式で圧縮された画像です。");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return bad("アイコンでは使われない色数の画像です。");
    }
    const int32_t height = doubledHeight / 2;
    // A count of 0 means the full table for the depth, 16 entries at 4 bits. Above 8 bits the
    // pixels hold their colours directly and no table is expected.
    const size_t paletteCount = bits <= 8 ? (colorsUsed != 0 ? colorsUsed : (1u << bits)) : 0;
    if (paletteCount > 256) {
        return bad("画像の色テーブルが大きすぎます。");
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    // Rows are padded to 4 bytes: 48 pixels at 24 bits take (1152 + 31) / 32 * 4 = 144 bytes, and
    // their mask row takes (48 + 31) / 32 * 4 = 8.
    const size_t xorStride = (w * bits + 31) / 32 * 4;
    const size_t andStride = (w + 31) / 32 * 4;
    const size_t palette = headerSize;
    const size_t xorAt = palette + 4 * paletteCount;
    const size_t andAt = xorAt + xorStride * h;
    // Bitmaps at 32 bits per pixel carry their transparency in alpha; their mask may be
    // left out.
    const bool hasMask = andAt + andStride * h <= data.size();
    // With `andAt` inside the data, the table and all colour rows are inside too, which is what
    // the unchecked reads in the loops below depend on.
    if (andAt > data.size() || (!hasMask && bits != 32)) {
        return bad("画像のデータが途中で切れています。");
    }
    // Alpha that is 0 in every pixel is taken as not filled in, since the image would otherwise
    // vanish. The mask then decides, and without a mask all pixels are opaque.
    bool alphaUsed = false;
    if (bits == 32) {
        for (size_t i = 0; i < w * h && !alphaUsed; ++i) {
            alphaUsed = data[xorAt + 4 * i + 3] != 0;
        }
    }
    out.width = width;
    out.height = height;
    out.argb.assign(w * h, 0);
    for (size_t y = 0; y < h; ++y) {
        const size_t row = h - 1 - y;  // bitmaps are stored bottom row first
        const size_t xorRow = xorAt + row * xorStride;
        for (size_t x = 0; x < w; ++x) {
            uint32_t rgb = 0;
            uint32_t alpha = 255;
            if (bits <= 8) {
                const size_t bitPos = x * bits;
                const uint8_t byte = data[xorRow + bitPos / 8];
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 5 starts at bit 20,
                // so it is in byte 2 with shift 8 - 4 - 4 = 0, the low half.
                const auto shift = static_cast<unsigned>(8 - bits - bitPos % 8);
                const size_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index past a short colour table shows black, as the platform draws it.
                rgb = index < paletteCount ? u32(data, palette + 4 * index) & 0xFFFFFFu : 0;
            } else {
                const size_t px = xorRow + x * (bits / 8);
                rgb = (uint32_t{data[px + 2]} << 16) | (uint32_t{data[px + 1]} << 8) | data[px];
                if (alphaUsed) {
                    alpha = data[px + 3];
                }
            }
            // Once alpha is in use the mask is ignored, even when present. A set mask bit clears
            // only the alpha; the colour stays in the pixel.
            if (!alphaUsed && hasMask) {
                const uint8_t maskByte = data[andAt + row * andStride + x / 8];
                if ((maskByte >> (7 - x % 8)) & 1u) {
                    alpha = 0;
                }
            }
            out.argb[y * w + x] = (alpha << 24) | rgb;
        }
    }
    return tk::Status::success();
}

}  // namespace

// Accepts the directory as a whole: one image out of bounds or too short refuses the file. `out`
// may then hold the entries before it, so it is to be used only on success.
tk::Status ReadIcoDirectory(std::span<const uint8_t> ico, std::string_view icoPath,
                            std::vector<IcoEntry>& out) {
    const std::string name = "「" + tk::DisplayPath(icoPath) + "」";
    if (ico.size() < 6) {
        return tk::Status::failure("アイコンファイル" + name + "はアイコンとしては短すぎます。");
    }
    if (u16(ico, 0) != 0 || u16(ico, 2) != 1) {
        return tk::Status::failure("ファイル" + name + "はアイコンファイルではありません。");
    }
    const uint16_t count = u16(ico, 4);
    if (count == 0) {
        return tk::Status::failure("アイコンファイル" + name + "には画像がありません。");
    }
    // Checked before the loop so that each 16-byte entry can be read freely; three images need 6 +
    // 48 = 54 bytes.
    if (6 + size_t{16} * count > ico.size()) {
        return tk::Status::failure("アイコンファイル" + name + "は途中で切れています。" +
                                   std::to_string(count) + " 枚分の画像の目録が最後を越えます。");
    }
    out.clear();
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        IcoEntry entry;
        entry.size = u32(ico, e + 8);
        entry.offset = u32(ico, e + 12);
        // Subtracting after the offset test avoids a sum of two 32-bit values, which could wrap
        // around and seem to fit.
        if (entry.offset > ico.size() || entry.size > ico.size() - entry.offset) {
            return tk::Status::failure("アイコンファイル" + name + "は途中で切れています。" +
                                       std::to_string(i + 1) + " 枚目の画像が最後を越えます。");
        }
        const std::span<const uint8_t> data = ico.subspan(entry.offset, entry.size);
        if (isPng(data)) {
            // The width and height end at byte 24: 8 bytes of signature, 8 of chunk length and
            // type, then 4 for each.
            if (data.size() < 24) {
                return tk::Status::failure("アイコンファイル" + name + "は途中で切れています。" +
                                           std::to_string(i + 1) +
                                           " 枚目のPNG画像が切れています。");
            }
            entry.png = true;
            entry.width = static_cast<int32_t>(be32(data, 16));  // from the IHDR chunk
            entry.height = static_cast<int32_t>(be32(data, 20));
            // A fixed depth, whatever the PNG really stores, which ranks it level with 32-bit
            // bitmaps when PrepareIconPatch sorts.
            entry.bitCount = 32;
        } else if (data.size() >= 40) {
            entry.width = static_cast<int32_t>(u32(data, 4));
            // Halved because the stored height includes the mask. Sizes are not judged here; zero
            // or negative ones are passed on for ReadIconFile to refuse.
            entry.height = static_cast<int32_t>(u32(data, 8)) / 2;
            entry.bitCount = u16(data, 14);
        } else {
            return tk::Status::failure("アイコンファイル" + name + "は途中で切れています。" +
                                       std::to_string(i + 1) +
                                       " 枚目の画像がヘッダーより短いです。");
        }
        out.push_back(entry);
    }
    return tk::Status::success();
}

tk::Status DecodeIconImage(std::span<const uint8_t> data, bool png, IconPixels& out) {
    return png ? decodePng(data, out) : decodeBitmap(data, out);
}

// Replaces `out` only after all checks, so a failure leaves it as it was. The entries are dropped,
// and PrepareIconPatch reads the directory again from the bytes.
tk::Status ReadIconFile(std::string_view path, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    if (tk::Status s = tk::ReadPlainFile(path, tk::kIconFileLimit, bytes); !s) return s;
    std::vector<IcoEntry> entries;
    if (tk::Status s = ReadIcoDirectory(bytes, path, entries); !s) return s;
    for (const IcoEntry& e : entries) {
        // A PNG size above the signed 32-bit range has become negative in the entry, so the tests
        // against 0 catch it as well. One image outside the limit refuses the file, even if
        // another is 32 x 32.
        if (e.width <= 0 || e.height <= 0 || e.width > tk::kIconImageLimit ||
            e.height > tk::kIconImageLimit) {
            return tk::Status::failure("「" + std::string(path) + "」の画像は " +
                                       std::to_string(e.width) + " x " + std::to_string(e.height) +
                                       " で、アイコンの上限 256 x 256 を超えています。");
        }
    }
    out = std::move(bytes);
    return tk::Status::success();
}
