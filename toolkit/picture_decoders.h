// The decoders behind DecodePicture, one per format. Each checks what the file declares
// against the limits before it allocates, and decodes straight into the picture's image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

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

// The memory of a decoder's working buffers, kept by each thread from one picture to the
// next (a file's bytes, a GIF's colour indices): in 2 MB pages where the system has them,
// so that a thread's buffer costs a page fault per 2 MB rather than per 4 KB.
void* AllocateScratch(size_t bytes);
void FreeScratch(void* p, size_t bytes) noexcept;

template <class T>
struct ScratchAllocator {
    using value_type = T;
    ScratchAllocator() noexcept = default;
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateScratch(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeScratch(p, n * sizeof(T)); }
    friend bool operator==(const ScratchAllocator&, const ScratchAllocator&) noexcept {
        return true;
    }
};
using ScratchBytes = std::vector<uint8_t, ScratchAllocator<uint8_t>>;
// Room for `need` bytes in a working buffer: grown at least twofold and to whole 2 MB pages,
// so that a set of ever larger pictures moves it a few times, not once a picture.
void ReserveScratch(ScratchBytes& buffer, size_t need);

// Asks the thread's pixel gate (SetThreadPixelGate) for a decoder's working memory as large
// as a picture's pixels (a progressive JPEG's coefficients); false: decode no further.
bool AdmitWorkingMemory(uint64_t bytes);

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
