#include "resources/resources.h"

#include <array>

namespace {

// Generated from the same drawing as builtin.bmp, so no decoding is needed at start-up.
constexpr int32_t kWidth = 43;
constexpr int32_t kHeight = 32;
constexpr size_t kPixelCount = size_t{kWidth} * kHeight;
constexpr std::array<tk::Pixel, kPixelCount> kPixels = {
#include "resources/builtin_picture_pixels.inc"
};

}  // namespace

const tk::Image& BuiltInPicture() {
    static const tk::Image picture = [] {
        tk::Image img(kWidth, kHeight);
        img.pixels.assign(kPixels.begin(), kPixels.end());
        return img;
    }();
    return picture;
}
