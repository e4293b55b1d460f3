// Picture decoding shared by every backend, so that a picture gives the same pixels, and
// therefore the same outline, on every platform.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/types.h"

namespace tk {

// The largest picture the program accepts. Checked against the size a file declares before
// any pixel is decoded, so a damaged or hostile header cannot make us allocate gigabytes.
struct DecodeLimits {
    int32_t maxWidth = 4096;
    int32_t maxHeight = 4096;
};

// Decodes a BMP (1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up or top-down, uncompressed),
// the first frame of a GIF, or a JPEG into 0xFFRRGGBB pixels. The format is recognised from
// the bytes, not from a file name. A GIF's transparent pixels take `background`, the colour
// of the surface the picture is drawn on. A BMP's alpha channel is ignored: pictures are
// opaque. On failure `out` is left empty and the status holds a plain English reason.
// Never throws.
Status DecodePicture(std::span<const uint8_t> bytes, Pixel background, Image& out,
                     const DecodeLimits& limits = {});

}  // namespace tk
