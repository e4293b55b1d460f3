// The mascot's picture for a window with an alpha channel: on a compositor that draws no
// SHAPE (sway), the pixels outside the outline must themselves be transparent.
#pragma once

#include <cstdint>
#include <optional>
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

// Names an outline by its rectangles (equal outlines, equal keys), so that a window's
// composed words can be kept by what they are made of.
uint64_t OutlineKey(const std::vector<Rect>& shape);
// Names the words ComposeAlpha makes from a frame (`frameKey`, see Framebuffer::frameKey),
// the back colour, the outline (`outlineKey`, or none) and the window's size: equal keys,
// equal words. The server keeps each such picture once, and a repeating animation is shown
// by copies from there instead of an upload of the whole window on every tick.
uint64_t AlphaFrameKey(uint64_t frameKey, Pixel back, const std::optional<uint64_t>& outlineKey,
                       int32_t width, int32_t height);

}  // namespace tk::x11
