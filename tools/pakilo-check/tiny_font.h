// A 5 x 8 pixel font (7 rows and one for descenders) of the printable ASCII characters, drawn for
// the sheet's labels.
#pragma once

#include <cstdint>

namespace pakilo_check {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 8;
// A character's cell: the glyph and one column and one row of space.
inline constexpr int kCharAdvance = kGlyphWidth + 1;
inline constexpr int kLineHeight = kGlyphHeight + 2;

// Whether the glyph of c (32 to 126; anything else draws as "?") has its pixel at x, y.
bool GlyphPixel(char c, int x, int y);

}  // namespace pakilo_check
