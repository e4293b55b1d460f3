// Picture decoding: stb_image does the pixel work; the checks around it refuse what stb
// would quietly accept (a file cut short decodes as zeros there) and what it would read
// wrongly, so that every backend shows the same pixels or the same reason.
#include "toolkit/picture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
// PNG only for the images inside modern icon files; DecodePicture recognises no PNG.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace tk {
namespace {

enum class Format { Bmp, Gif, Jpeg };

const char* FormatName(Format f) {
    switch (f) {
        case Format::Bmp:
            return "BMP";
        case Format::Gif:
            return "GIF";
        case Format::Jpeg:
            return "JPEG";
    }
    return "picture";
}

std::optional<Format> Recognise(std::span<const uint8_t> b) {
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
    if (b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' &&
        (b[4] == '7' || b[4] == '9') && b[5] == 'a')
        return Format::Gif;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    return std::nullopt;
}

uint32_t Le16(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8);
}
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

Status CutShort(Format f) {
    return Status::failure(std::string("the ") + FormatName(f) +
                           " data is cut short; the file is incomplete");
}
Status Damaged(Format f, const std::string& what) {
    return Status::failure(std::string("damaged ") + FormatName(f) + " data: " + what);
}

// The parts of a BMP header the checks need, read the way stb reads them.
struct BmpLayout {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // absolute value; the sign only chooses the row order
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    int64_t pixelOffset = 0;
};

Status ReadBmpLayout(std::span<const uint8_t> b, BmpLayout& out) {
    if (b.size() < 18) return CutShort(Format::Bmp);
    out.headerSize = Le32(b, 14);
    const uint32_t hsz = out.headerSize;
    if (hsz != 12 && hsz != 40 && hsz != 56 && hsz != 108 && hsz != 124)
        return Damaged(Format::Bmp, "the header is of an unknown kind");
    if (b.size() < 14 + size_t{hsz}) return CutShort(Format::Bmp);
    out.pixelOffset = Le32(b, 10);
    if (hsz == 12) {
        out.width = Le16(b, 18);
        out.height = Le16(b, 20);
        out.bitsPerPixel = Le16(b, 24);
    } else {
        out.width = static_cast<int32_t>(Le32(b, 18));
        out.height = std::abs(int64_t{static_cast<int32_t>(Le32(b, 22))});
        out.bitsPerPixel = Le16(b, 28);
        out.compression = Le32(b, 30);
    }
    if (out.compression == 1 || out.compression == 2)
        return Status::failure(
            "the BMP is RLE-compressed; only uncompressed BMP pictures can be read");
    if (out.compression >= 4)
        return Status::failure("the BMP uses a compression that cannot be read");
    return Status::success();
}

// stb reads a palette picture's colour indices without looking at the palette's length, so
// an index beyond it would pick up whatever lay in memory; such a file is refused instead.
Status CheckBmpPalette(std::span<const uint8_t> b, const BmpLayout& l, int64_t stride) {
    const int64_t entryBytes = l.headerSize == 12 ? 3 : 4;
    // The same count stb derives from the gap between the header and the pixels.
    const int64_t colours = l.headerSize == 12 ? (l.pixelOffset - 14 - 24) / entryBytes
                                               : (l.pixelOffset - 14 - l.headerSize) / 4;
    if (colours <= 0 || colours > 256) return Damaged(Format::Bmp, "the colour table is missing");
    const int64_t bpp = l.bitsPerPixel;
    if (colours >= (int64_t{1} << bpp)) return Status::success();
    for (int64_t y = 0; y < l.height; ++y) {
        const uint8_t* row = b.data() + l.pixelOffset + y * stride;
        for (int64_t x = 0; x < l.width; ++x) {
            const int64_t bit = x * bpp;
            const int shift = static_cast<int>(8 - bpp - bit % 8);
            const int64_t index = (row[bit / 8] >> shift) & ((1 << bpp) - 1);
            if (index >= colours)
                return Damaged(Format::Bmp, "a pixel uses colour " + std::to_string(index) +
                                                " but the colour table has only " +
                                                std::to_string(colours) + " colours");
        }
    }
    return Status::success();
}

Status CheckBmpBody(std::span<const uint8_t> b) {
    BmpLayout l;
    if (Status s = ReadBmpLayout(b, l); !s) return s;
    const uint32_t bpp = l.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Damaged(Format::Bmp, std::to_string(bpp) + " bits per pixel is not a BMP depth");
    // Only reached unchecked when stb refused the header; keeps the sums below in range.
    constexpr int64_t kMaxSide = int64_t{1} << 24;
    if (l.width <= 0 || l.height <= 0 || l.width > kMaxSide || l.height > kMaxSide)
        return Damaged(Format::Bmp, "the picture declares a size of " + std::to_string(l.width) +
                                        " x " + std::to_string(l.height) + " pixels");
    const int64_t stride = (l.width * bpp + 31) / 32 * 4;
    if (l.pixelOffset > static_cast<int64_t>(b.size()) ||
        static_cast<int64_t>(b.size()) - l.pixelOffset < stride * l.height)
        return CutShort(Format::Bmp);
    if (bpp <= 8) return CheckBmpPalette(b, l, stride);
    return Status::success();
}

// Walks a run of GIF data sub-blocks; false when the file ends inside them.
bool SkipGifSubBlocks(std::span<const uint8_t> b, size_t& at) {
    while (at < b.size()) {
        const size_t len = b[at++];
        if (len == 0) return true;
        if (b.size() - at < len) return false;
        at += len;
    }
    return false;
}

// Walks the GIF's blocks up to the end of the first picture's pixel data.
Status CheckGifBody(std::span<const uint8_t> b) {
    if (b.size() < 13) return CutShort(Format::Gif);
    size_t at = 13;
    if (b[10] & 0x80) at += 3 * (size_t{2} << (b[10] & 7));
    for (;;) {
        if (at >= b.size()) return CutShort(Format::Gif);
        const uint8_t tag = b[at++];
        if (tag == 0x21) {
            if (at >= b.size()) return CutShort(Format::Gif);
            ++at;  // the extension's label
            if (!SkipGifSubBlocks(b, at)) return CutShort(Format::Gif);
        } else if (tag == 0x2C) {
            if (b.size() - at < 10) return CutShort(Format::Gif);
            const uint8_t flags = b[at + 8];
            at += 9;
            if (flags & 0x80) at += 3 * (size_t{2} << (flags & 7));
            if (at >= b.size()) return CutShort(Format::Gif);
            ++at;  // the LZW minimum code size
            if (!SkipGifSubBlocks(b, at)) return CutShort(Format::Gif);
            return Status::success();
        } else if (tag == 0x3B) {
            return Damaged(Format::Gif, "the file holds no picture");
        } else {
            return Damaged(Format::Gif, "an unknown block was found");
        }
    }
}

// stb trusts a Huffman table's code counts and writes past its tables when they add up to
// more than 256 symbols. Reads the tables of the segment whose length field is at `at` the
// way stb does: table after table until the declared length is used up, bytes beyond the
// file's end as zeros.
Status CheckHuffmanTables(std::span<const uint8_t> b, size_t at, size_t segment) {
    auto get = [&b](size_t i) -> size_t { return i < b.size() ? b[i] : 0; };
    size_t t = at + 2;
    const size_t end = at + segment;
    while (t < end) {
        if ((get(t) >> 4) > 1 || (get(t) & 15) > 3)
            return Damaged(Format::Jpeg, "a Huffman table has an unknown number");
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i) symbols += get(t + i);
        if (symbols > 256) return Damaged(Format::Jpeg, "a Huffman table has too many codes");
        t += 17 + symbols;
    }
    return Status::success();
}

// Walks the JPEG's markers to the end-of-image marker, checking every Huffman table on the
// way. With requireEnd, a file that ends first is refused: stb fills a scan that ends early
// with grey, so a cut-off photo would otherwise load as half a picture.
Status WalkJpeg(std::span<const uint8_t> b, bool requireEnd) {
    const Status unfinished = requireEnd ? CutShort(Format::Jpeg) : Status::success();
    size_t at = 2;
    bool inScan = false;
    while (at < b.size()) {
        if (b[at] != 0xFF) {
            // Scan data, or padding between segments, which stb skips as well.
            ++at;
            continue;
        }
        size_t m = at + 1;
        while (m < b.size() && b[m] == 0xFF) ++m;  // fill bytes
        if (m >= b.size()) break;
        const uint8_t marker = b[m];
        at = m + 1;
        if (marker == 0xD9) return Status::success();
        if (inScan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7))) continue;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            inScan = false;
            continue;
        }
        if (b.size() - at < 2) break;
        const size_t segment = (size_t{b[at]} << 8) | b[at + 1];  // big-endian length
        if (segment < 2) return Damaged(Format::Jpeg, "a segment has an impossible length");
        if (marker == 0xC4) {
            if (Status s = CheckHuffmanTables(b, at, segment); !s) return s;
        }
        if (b.size() - at < segment) break;
        at += segment;
        inScan = marker == 0xDA;
    }
    return unfinished;
}

Status CheckBody(Format f, std::span<const uint8_t> b) {
    switch (f) {
        case Format::Bmp:
            return CheckBmpBody(b);
        case Format::Gif:
            return CheckGifBody(b);
        case Format::Jpeg:
            return WalkJpeg(b, true);
    }
    return Status::success();
}

Status StbFailure(Format f) {
    const char* why = stbi_failure_reason();
    return Damaged(f, why != nullptr && *why != '\0' ? why : "the decoder gave no reason");
}

Status Decode(std::span<const uint8_t> bytes, Pixel background, Image& out,
              const DecodeLimits& limits) {
    if (bytes.empty()) return Status::failure("the file is empty");
    const std::optional<Format> format = Recognise(bytes);
    if (!format) return Status::failure("not a BMP, GIF or JPEG picture");
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        return Status::failure("the file is too large to be a picture");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());

    if (*format == Format::Bmp) {
        // stb would otherwise read the header's missing fields as zeros.
        BmpLayout layout;
        if (Status s = ReadBmpLayout(bytes, layout); !s) return s;
    } else if (*format == Format::Jpeg) {
        if (Status s = WalkJpeg(bytes, false); !s) return s;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, len, &w, &h, &channels) == 0) {
        if (Status s = CheckBody(*format, bytes); !s) return s;
        return StbFailure(*format);
    }
    const int64_t width = w;
    const int64_t height = std::abs(int64_t{h});  // a top-down BMP declares a negative height
    if (width <= 0 || height <= 0)
        return Damaged(*format, "the picture declares a size of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels");
    if (width > limits.maxWidth || height > limits.maxHeight)
        return Status::failure("the picture is " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels; at most " +
                               std::to_string(limits.maxWidth) + " x " +
                               std::to_string(limits.maxHeight) + " can be shown");
    if (Status s = CheckBody(*format, bytes); !s) return s;

    // A GIF needs its alpha channel to find the transparent pixels; for a BMP asking for
    // three channels is what drops its alpha channel.
    const int wanted = *format == Format::Gif ? 4 : 3;
    int dw = 0;
    int dh = 0;
    stbi_uc* px = stbi_load_from_memory(data, len, &dw, &dh, &channels, wanted);
    if (px == nullptr) return StbFailure(*format);
    if (dw != width || dh != height) {
        stbi_image_free(px);
        return Damaged(*format, "the picture's size changed while it was read");
    }
    Image img;
    try {
        img = Image(dw, dh);
    } catch (const std::bad_alloc&) {
        stbi_image_free(px);
        return Status::failure("there is not enough memory to hold the picture");
    }
    const size_t count = img.pixels.size();
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = px + i * static_cast<size_t>(wanted);
        img.pixels[i] = (wanted == 4 && p[3] < 128) ? background : rgb(p[0], p[1], p[2]);
    }
    stbi_image_free(px);
    out = std::move(img);
    return Status::success();
}

}  // namespace

Status DecodePicture(std::span<const uint8_t> bytes, Pixel background, Image& out,
                     const DecodeLimits& limits) {
    out = Image();
    try {
        return Decode(bytes, background, out, limits);
    } catch (const std::bad_alloc&) {
        out = Image();
        return Status::failure("there is not enough memory to decode the picture");
    }
}

}  // namespace tk
