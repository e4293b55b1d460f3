// The decoders behind DecodePicture, one per format. Each checks what the file declares
// against the limits before it allocates, and decodes straight into the picture's image.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/picture.h"
#include "toolkit/types.h"

namespace tk::decode {

// What went wrong, and for TooLarge the size the file declared.
struct Failure {
    PictureFault fault = PictureFault::None;
    int64_t width = 0;
    int64_t height = 0;
    explicit operator bool() const { return fault != PictureFault::None; }
};

inline Failure Fail(PictureFault f) {
    return {f, 0, 0};
}

// While one lives, the pixels its thread allocates are a decoded frame's, laid in the
// frames' own memory (picture_memory.cpp) rather than the heap.
class ArenaPixels {
  public:
    ArenaPixels();
    ~ArenaPixels();
    ArenaPixels(const ArenaPixels&) = delete;
    ArenaPixels& operator=(const ArenaPixels&) = delete;

  private:
    bool before_;
};

// Allocates out as a width x height image; OutOfMemory when that fails.
Failure AllocateImage(int64_t width, int64_t height, Image& out);

Failure DecodeBmp(std::span<const uint8_t> bytes, const DecodeLimits& limits, Image& out);
Failure DecodeGif(std::span<const uint8_t> bytes, Pixel preferredKey, const DecodeLimits& limits,
                  Image& out);
// libjpeg-turbo where the build has it, else DecodeJpegWithStb.
Failure DecodeJpeg(std::span<const uint8_t> bytes, const DecodeLimits& limits, Image& out);
Failure DecodeJpegWithStb(std::span<const uint8_t> bytes, const DecodeLimits& limits, Image& out);

// The colour for a GIF's transparent pixels: `preferred` when `used` (the opaque colours of
// the picture, 0xFFRRGGBB, any order, repeats allowed) lacks it, else the nearest colour
// (by squared RGB distance, ties broken by the lower value) that `used` lacks.
Pixel FreeKeyColour(std::span<const Pixel> used, Pixel preferred);

}  // namespace tk::decode
