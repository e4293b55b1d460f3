// Reading ".ico" files: the directory of images, and the decoding of one image (a
// bitmap at 1, 4, 8, 24 or 32 bits per pixel, or a PNG) into straight ARGB pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/types.h"

// One image of an icon file, as its directory entry and its data describe it.
struct IcoEntry {
    size_t offset = 0;  // file offset of the image data
    size_t size = 0;    // bytes of image data
    bool png = false;
    int32_t width = 0;  // from the image data itself, not from the directory entry
    int32_t height = 0;
    int bitCount = 0;  // bits per pixel; 32 for PNG
};

// Pixels as 0xAARRGGBB, rows top to bottom; alpha 0 is fully transparent.
struct IconPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;
    [[nodiscard]] uint32_t at(int32_t x, int32_t y) const {
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The images of an icon file; refuses (naming icoPath) a file that is not an icon or
// whose directory or image data runs past its end.
tk::Status ReadIcoDirectory(std::span<const uint8_t> ico, std::string_view icoPath,
                            std::vector<IcoEntry>& out);

// Decodes one image: data is a BITMAPINFOHEADER-led bitmap with its colour bitmap and
// AND mask (height doubled, as in icons), or a PNG. A bitmap at 32 bits per pixel uses
// its alpha channel, unless every alpha byte is 0, in which case its AND mask decides.
tk::Status DecodeIconImage(std::span<const uint8_t> data, bool png, IconPixels& out);

// Reads an icon file that is to be shown or patched in: a plain file of at most 1 MB whose
// every image is at most 256 x 256 (a PNG inside an icon may declare any size and would
// otherwise be decoded to gigabytes). Refused with a reason naming the file before the
// file is read, or before any image is decoded.
tk::Status ReadIconFile(std::string_view path, std::vector<uint8_t>& out);
