// The mascot's picture for a window with an alpha channel: on a compositor that draws no
// SHAPE (sway), the pixels outside the outline must themselves be transparent.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/types.h"

namespace tk::x11 {

// Fills `out` with the `width` x `height` window's pixels as premultiplied 0xAARRGGBB words:
// the picture (`pixels`, `pw` x `ph`, rows of `pw` words) and `back` beyond it, opaque inside
// the outline `shape` (window pixels, banded), 0 (fully transparent) outside it. Without an
// outline (`shape` nullptr) the whole window is opaque.
void ComposeAlpha(const Pixel* pixels, int32_t pw, int32_t ph, Pixel back,
                  const std::vector<Rect>* shape, int32_t width, int32_t height,
                  std::vector<Pixel>& out);

}  // namespace tk::x11
