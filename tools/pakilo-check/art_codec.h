// Artwork with an alpha channel, read and written for the conversion and the sheet. The
// mascot itself reads no PNG and keeps no alpha; this is the set maker's side of the
// pictures, decoded with the tool's own copy of stb so that it depends on nothing the
// program's decoder does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace pakilo_check {

// Pixels as R, G, B, A bytes, rows top to bottom.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;

    RgbaImage() = default;
    RgbaImage(int32_t w, int32_t h)
        : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    uint8_t* at(int32_t x, int32_t y) {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
    [[nodiscard]] const uint8_t* at(int32_t x, int32_t y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

enum class ArtFormat { Unknown, Bmp, Gif, Jpeg, Png, Webp, Tiff };

// The format a file's first bytes announce.
ArtFormat RecogniseArt(std::span<const uint8_t> bytes);
const char* ArtFormatName(ArtFormat f);

// The number of pictures (image descriptors) a GIF holds; 0 when it is not a complete GIF.
size_t GifFrameCount(std::span<const uint8_t> bytes);

// Every frame of a PNG, GIF (each frame as it is shown, composed over the ones before),
// BMP or JPEG, with its alpha channel; false with a reason when it cannot be read.
bool DecodeArtFrames(std::span<const uint8_t> bytes, std::vector<RgbaImage>& frames,
                     std::string& reason);

// Whether the top-left pixel of the first picture of a GIF is transparent.
bool GifCornerTransparent(std::span<const uint8_t> bytes);

// A PNG file of the pixels.
std::vector<uint8_t> EncodePng(const RgbaImage& image);

}  // namespace pakilo_check
