// Picture decoding shared by every backend, so that a picture gives the same pixels, and
// therefore the same outline, on every platform.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "toolkit/types.h"

namespace tk {

// The largest picture the program accepts. Checked against the size a file declares before
// any pixel is decoded, so a damaged or hostile header cannot make us allocate gigabytes.
struct DecodeLimits {
    int32_t maxWidth = 4096;
    int32_t maxHeight = 4096;
};

// Why a picture could not be decoded; each has its own sentence for the user.
enum class PictureFault : uint8_t {
    None,
    Empty,        // the file has no bytes
    NotAPicture,  // neither a BMP, a GIF nor a JPEG
    CutShort,     // the file ends before its picture does
    Damaged,      // the data contradicts itself
    Unsupported,  // a real form of the format that is not read (a BMP holding a PNG, say)
    TooLarge,     // beyond DecodeLimits, or a file too large to be a picture
    OutOfMemory,
};

// The colour a transparent GIF pixel takes when no opaque pixel of that picture has it: the
// button face the mascot's pictures are drawn over. The same on every backend and in the
// checking tool, so that one picture set gives one outline everywhere.
inline constexpr Pixel kTransparentKey = rgb(0xF0, 0xF0, 0xF0);

// Decodes a BMP (every form the platform's own picture loading reads: 1, 4, 8, 16, 24 or
// 32 bits per pixel, bit fields, bottom-up or top-down, RLE4 and RLE8, OS/2 headers), the
// first frame of a GIF, or a JPEG into 0xFFRRGGBB pixels. The format is recognised from the
// bytes, not from a file name. A GIF's transparent pixels take `preferredKey` when no opaque
// pixel of the picture has that colour, and otherwise the free colour nearest to it, so the
// outline traced from the key colour is the GIF's own transparency. A BMP's alpha channel is
// ignored: pictures are opaque. On failure `out` is left empty and the status holds a short
// Japanese sentence for the user; `fault`, when given, receives its cause. Never throws.
Status DecodePicture(std::span<const uint8_t> bytes, Pixel preferredKey, Image& out,
                     const DecodeLimits& limits = {}, PictureFault* fault = nullptr);

// Reads the picture file at `path` and decodes it as DecodePicture does, as LoadPicture does
// before the picture becomes a shared Picture; an icon file is no picture here and gives
// `isIcon` true with `out` empty. Safe to call on several threads at once: the decoding
// of a set can run ahead of its slots.
Status DecodePictureFile(const std::string& path, Pixel background, Image& out, bool& isIcon);

// Asked by every decoder once it knows a picture's size and before it allocates the pixels
// (bytes: 4 a pixel); a gate that says no makes the decode fail as out of memory. One gate
// per thread, none by default: a set decoded on several threads at once keeps the memory
// its decoders hold within the set's budget.
class PixelGate {
  public:
    virtual bool admit(uint64_t bytes) = 0;

  protected:
    ~PixelGate() = default;
};
// The gate of the calling thread, or none; returns the one it replaces.
PixelGate* SetThreadPixelGate(PixelGate* gate);

// The sentence shown for a fault; `format` names the picture's format ("BMP"), or is empty
// when the format is not known.
std::string PictureFaultText(PictureFault fault, const char* format = "");

}  // namespace tk
