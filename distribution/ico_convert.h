// Turning an icon file into the image that the executable's 32 x 32 icon takes: a
// 32 x 32 bitmap at 4 bits per pixel (16 colours) or 8 bits per pixel (256 colours), with
// a full colour table and an AND mask.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "distribution/ico_file.h"
#include "toolkit/types.h"

constexpr size_t kIconBody4 = 16 * 4 + 512 + 128;    // 704 bytes after the 40-byte header
constexpr size_t kIconBody8 = 256 * 4 + 1024 + 128;  // 2176 bytes after the 40-byte header

struct IconPatch {
    uint8_t bitCount = 8;       // 4 or 8
    std::vector<uint8_t> body;  // colour table, colour bitmap, AND mask
    bool converted = false;     // false when the icon's own image is used byte for byte
};

// Picks the icon file's 32 x 32 image and makes the patch from it. A single image at 4 or
// 8 bits per pixel with a full colour table is used as it is; any other 32 x 32 image
// (another depth, PNG, or one among several images) is converted to 8 bits per pixel.
// When several images are 32 x 32, the deepest one is taken (PNG counting as 32 bits),
// the first of equals. Refuses, naming icoPath, a file without a usable 32 x 32 image.
tk::Status PrepareIconPatch(std::span<const uint8_t> ico, std::string_view icoPath, IconPatch& out);

// The 8-bit body for 32 x 32 pixels: an exact colour table when the opaque pixels use at
// most 256 colours (with black for the transparent ones), otherwise a 6 x 7 x 6 colour
// cube. Pixels with alpha below 128 are transparent: black in the colour bitmap and set
// in the AND mask, so that the screen shows through.
std::vector<uint8_t> QuantizeTo8Bit(const IconPixels& pixels);
