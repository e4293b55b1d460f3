/*
 * Recognises pictures by their first bytes, decodes them to RGBA through stb and encodes RGBA as
 * PNG. The decoding functions call RecogniseArt first, so a file's name plays no part and formats
 * stb is not built for are turned away early. They then read the size from the header and refuse
 * more than 4096 pixels a side before any pixels are decoded. Buffers from stb are copied into an
 * RgbaImage, or read, and freed before the function returns. GifFrameCount walks the GIF blocks
 * itself and decodes nothing.
 */
#include "tools/pakilo-check/art_codec.h"

#include <climits>
#include <cstring>

// The tool's own copy of stb, static so that it meets no stb symbol of the program's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace pakilo_check {

ArtFormat RecogniseArt(std::span<const uint8_t> b) {
    // The length test lets short or empty input fail a comparison instead of being read past its
    // end. Because of strlen, a signature given here cannot contain a zero byte.
    auto starts = [&b](const char* magic, size_t at = 0) {
        const size_t n = std::strlen(magic);
        return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
    };
    if (starts("BM")) return ArtFormat::Bmp;
    if (starts("GIF87a") || starts("GIF89a")) return ArtFormat::Gif;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ArtFormat::Jpeg;
    if (starts("\x89PNG\r\n\x1a\n")) return ArtFormat::Png;
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so only the tags on both
    // sides are compared.
    if (starts("RIFF") && starts("WEBP", 8)) return ArtFormat::Webp;
    if (starts("II*") || starts("MM")) {
        // Both byte orders of TIFF have a zero byte in the signature, which the string comparison
        // cannot express: I I 42 0 or M M 0 42.
        if (b.size() >= 4 &&
            ((b[0] == 'I' && b[3] == 0) || (b[0] == 'M' && b[2] == 0 && b[3] == 42)))
            return ArtFormat::Tiff;
    }
    return ArtFormat::Unknown;
}

// These texts are also compared: the folder check picks its advice for skipped files by "BMP",
// "GIF", "JPEG" and "PNG", so a change here must be made there too.
const char* ArtFormatName(ArtFormat f) {
    switch (f) {
        case ArtFormat::Bmp:
            return "BMP";
        case ArtFormat::Gif:
            return "GIF";
        case ArtFormat::Jpeg:
            return "JPEG";
        case ArtFormat::Png:
            return "PNG";
        case ArtFormat::Webp:
            return "WebP";
        case ArtFormat::Tiff:
            return "TIFF";
        case ArtFormat::Unknown:
            break;
    }
    return "unknown";
}

namespace {

std::string Why() {
    const char* why = stbi_failure_reason();
    return why != nullptr && *why != '\0' ? why : "the decoder gave no reason";
}

// Steps over a run of GIF data sub-blocks; false when the file ends inside them.
bool SkipSubBlocks(std::span<const uint8_t> b, size_t& at) {
    while (at < b.size()) {
        const size_t len = b[at++];
        if (len == 0) return true;
        // Written as a subtraction, which cannot wrap because at never exceeds the size here. For
        // the bytes 02 AA BB 00 the walk reads length 2, steps over two bytes, then meets the zero
        // length that ends the run.
        if (b.size() - at < len) return false;
        at += len;
    }
    return false;
}

}  // namespace

size_t GifFrameCount(std::span<const uint8_t> b) {
    if (RecogniseArt(b) != ArtFormat::Gif || b.size() < 13) return 0;
    // The signature takes 6 bytes and the screen descriptor 7; byte 10 holds the flags of the
    // global colour table.
    size_t at = 13;
    // The low three bits give the table's size: 7 means 2 << 7 = 256 colours of 3 bytes, 768 bytes
    // to step over. A table that runs past the end stops the loop below.
    if (b[10] & 0x80) at += 3 * (size_t{2} << (b[10] & 7));
    size_t frames = 0;
    while (at < b.size()) {
        const uint8_t tag = b[at++];
        // The trailer byte ends the file; 0x21 starts an extension and 0x2C a picture.
        if (tag == 0x3B) return frames;
        if (tag == 0x21) {
            if (at >= b.size()) break;
            ++at;  // the extension's label
            if (!SkipSubBlocks(b, at)) break;
        } else if (tag == 0x2C) {
            // Nine descriptor bytes follow the tag, the flags last, and at least one more byte
            // must come after them.
            if (b.size() - at < 10) break;
            const uint8_t flags = b[at + 8];
            at += 9;
            if (flags & 0x80) at += 3 * (size_t{2} << (flags & 7));
            if (at >= b.size()) break;
            ++at;  // the LZW minimum code size
            if (!SkipSubBlocks(b, at)) break;
            // Counted only once its data has been walked to the end, so a picture cut off midway
            // does not count.
            ++frames;
        } else {
            break;
        }
    }
    return frames;  // a file cut short after whole pictures still shows those
}

bool DecodeArtFrames(std::span<const uint8_t> bytes, std::vector<RgbaImage>& frames,
                     std::string& reason) {
    // Cleared first, so every return of false leaves the list empty.
    frames.clear();
    const ArtFormat format = RecogniseArt(bytes);
    if (format == ArtFormat::Unknown || format == ArtFormat::Webp || format == ArtFormat::Tiff) {
        reason = format == ArtFormat::Unknown
                     ? "not a PNG, BMP, GIF or JPEG picture"
                     : std::string(ArtFormatName(format)) +
                           " cannot be read; save the picture as PNG first";
        return false;
    }
    // stb takes the length as an int; a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        reason = "the file is too large to be a picture";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, len, &w, &h, &channels) == 0 || w <= 0 || h <= 0 || w > 4096 ||
        h > 4096) {
        reason = w > 4096 || h > 4096
                     ? "the picture is larger than 4096 x 4096 pixels"
                     : std::string("damaged ") + ArtFormatName(format) + " data: " + Why();
        return false;
    }
    if (format == ArtFormat::Gif) {
        int* delays = nullptr;
        int count = 0;
        int comp = 0;
        stbi_uc* px = stbi_load_gif_from_memory(data, len, &delays, &w, &h, &count, &comp, 4);
        if (px == nullptr || count <= 0) {
            stbi_image_free(px);
            stbi_image_free(delays);
            reason = "damaged GIF data: " + Why();
            return false;
        }
        // stb returns the frames as one block, each already composed. At 100 x 50 pixels a frame
        // takes 20000 bytes, so the frame with index 2 starts at byte 40000.
        const size_t frameBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        for (int i = 0; i < count; ++i) {
            RgbaImage f(w, h);
            std::memcpy(f.rgba.data(), px + frameBytes * static_cast<size_t>(i), frameBytes);
            frames.push_back(std::move(f));
        }
        stbi_image_free(px);
        stbi_image_free(delays);
        return true;
    }
    // The 4 asks for RGBA whatever the file holds; a picture without alpha comes out fully opaque.
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (px == nullptr) {
        reason = std::string("damaged ") + ArtFormatName(format) + " data: " + Why();
        return false;
    }
    RgbaImage f(w, h);
    std::memcpy(f.rgba.data(), px, f.rgba.size());
    stbi_image_free(px);
    frames.push_back(std::move(f));
    return true;
}

bool GifCornerTransparent(std::span<const uint8_t> bytes) {
    if (RecogniseArt(bytes) != ArtFormat::Gif || bytes.size() > static_cast<size_t>(INT_MAX))
        return false;
    int w = 0;
    int h = 0;
    int channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    if (stbi_info_from_memory(data, len, &w, &h, &channels) == 0 || w <= 0 || h <= 0 || w > 4096 ||
        h > 4096)
        return false;
    // The first picture only: that is what the mascot shows.
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (px == nullptr) return false;
    // Byte 3 is the alpha of the first pixel, which is the top-left one.
    const bool transparent = px[3] < 128;
    stbi_image_free(px);
    return transparent;
}

std::vector<uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<uint8_t> out;
    // The callback appends whatever it is handed. When the encoder fails it is not called, and the
    // result stays empty.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* sink = static_cast<std::vector<uint8_t>*>(context);
            const auto* p = static_cast<const uint8_t*>(data);
            sink->insert(sink->end(), p, p + size);
        },
        &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

}  // namespace pakilo_check
