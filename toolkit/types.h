// Small value types shared by the whole toolkit and the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tk {

// Sets a setting of a form or control; true when it changed, so that the setter tells the
// backend only then.
template <class T>
bool AssignChanged(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

// A rectangle in pixels, half-open as the platform's RECT: right and bottom are exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A pixel colour as 0xFFRRGGBB. The top byte is always 0xFF so that the same words can
// be handed to Qt (Format_RGB32) and to a 32-bit Windows DIB unchanged.
using Pixel = uint32_t;

constexpr Pixel rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}
// The system's colour literals are &H00BBGGRR.
constexpr Pixel fromBgr(uint32_t bgr) {
    return rgb(static_cast<uint8_t>(bgr & 0xFF), static_cast<uint8_t>((bgr >> 8) & 0xFF),
               static_cast<uint8_t>((bgr >> 16) & 0xFF));
}
constexpr uint8_t red(Pixel p) {
    return static_cast<uint8_t>(p >> 16);
}
constexpr uint8_t green(Pixel p) {
    return static_cast<uint8_t>(p >> 8);
}
constexpr uint8_t blue(Pixel p) {
    return static_cast<uint8_t>(p);
}

namespace detail {
// Where pictures' pixels live (toolkit/picture_memory.cpp): a decoded frame's in the set's
// pixel arena (2 MB pages where the system has them, frames packed one after another), any
// other in the ordinary heap.
void* AllocatePixels(size_t bytes);
void FreePixels(void* p, size_t bytes) noexcept;
}  // namespace detail

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() noexcept = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(detail::AllocatePixels(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { detail::FreePixels(p, n * sizeof(T)); }
    // resize(n) without a colour leaves the new pixels as the memory had them: a decoder
    // sizes its frame so and then writes every pixel, and a frame is not written twice.
    // Every other way of making pixels (a size and a colour, assign, a copy) gives them
    // their values.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) noexcept { return true; }
};
using PixelVector = std::vector<Pixel, PixelAllocator<Pixel>>;
// Pixels compare with a plain list of them (the tests' expectations).
inline bool operator==(const PixelVector& a, const std::vector<Pixel>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// A decoded picture: rows top to bottom, no padding.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    PixelVector pixels;

    Image() = default;
    Image(int32_t w, int32_t h, Pixel fill = rgb(0, 0, 0))
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    [[nodiscard]] Pixel at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * width + x];
    }
    Pixel& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    [[nodiscard]] const Pixel* row(int32_t y) const {
        return pixels.data() + static_cast<size_t>(y) * width;
    }
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
};

// The outcome of an operation that can fail for a reason the user should read. A caller
// that drops it has lost the reason, so the compiler refuses that.
struct [[nodiscard]] Status {
    bool ok = true;
    std::string reason;  // a plain sentence, UTF-8, empty when ok
    static Status success() { return {}; }
    static Status failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace tk
