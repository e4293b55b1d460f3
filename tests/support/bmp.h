// Writing small pictures for tests: 24-bit bottom-up BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace testsupport {

// Lays a tk::Image out as the bytes of an uncompressed BMP, and builds such images from text so
// that a test can spell out its picture. The encoder zero-fills a buffer for a 54-byte header and
// the padded rows, then stores each value little-endian at its fixed offset, so header fields it
// does not set stay 0. The two functions meet only in tk::Image.
inline std::vector<uint8_t> EncodeBmp24(const tk::Image& img) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 + 3 = 18, cut to 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(img.width) * 3 + 3) & ~3u;
    const uint32_t dataSize = rowBytes * static_cast<uint32_t>(img.height);
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put16 = [&out](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&out](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(img.width));
    put32(22, static_cast<uint32_t>(img.height));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int32_t y = 0; y < img.height; ++y) {
        // The positive height in the header means the bottom row comes first, so y = 0 goes last.
        const size_t row = 54 + static_cast<size_t>(img.height - 1 - y) * rowBytes;
        for (int32_t x = 0; x < img.width; ++x) {
            const tk::Pixel p = img.at(x, y);
            out[row + 3 * static_cast<size_t>(x)] = tk::blue(p);
            out[row + 3 * static_cast<size_t>(x) + 1] = tk::green(p);
            out[row + 3 * static_cast<size_t>(x) + 2] = tk::red(p);
        }
    }
    return out;
}

// A picture from rows of characters: '.' is the key colour (magenta), any other letter
// an opaque colour of its own.
inline tk::Image ImageFromRows(const std::vector<std::string>& rows) {
    const auto h = static_cast<int32_t>(rows.size());
    // The first row sets the width; every other row must be at least as long.
    const auto w = h == 0 ? 0 : static_cast<int32_t>(rows[0].size());
    tk::Image img(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            img.at(x, y) = c == '.'
                               ? tk::rgb(255, 0, 255)
                               : tk::rgb(static_cast<uint8_t>(c * 3), static_cast<uint8_t>(c * 5),
                                         static_cast<uint8_t>(c * 7));
        }
    }
    return img;
}

}  // namespace testsupport
