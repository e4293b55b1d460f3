// The mascot's words for a 32-bit window: opaque inside the outline, nothing outside it.
#include "toolkit/x11/x11_alpha.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tk::Pixel;
using tk::Rect;

TEST(ComposeAlpha, OpaqueInsideTheOutlineTransparentOutside) {
    // A 3 x 2 picture in a 4 x 3 window; the outline: the top row's middle two pixels, and
    // the whole bottom row (which lies beyond the picture: the back colour there).
    const std::vector<Pixel> picture = {0xFF102030u, 0xFF405060u, 0xFF708090u,
                                        0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u};
    const std::vector<Rect> shape = {{1, 0, 3, 1}, {0, 2, 4, 3}};
    std::vector<Pixel> out;
    tk::x11::ComposeAlpha(picture.data(), 3, 2, 0x00ABCDEFu, &shape, 4, 3, out);
    const std::vector<Pixel> want = {
        0u,          0xFF405060u, 0xFF708090u, 0u,           // row 0: x 1 and 2
        0u,          0u,          0u,          0u,           // row 1: outside
        0xFFABCDEFu, 0xFFABCDEFu, 0xFFABCDEFu, 0xFFABCDEFu,  // row 2: below the picture
    };
    EXPECT_EQ(out, want);
}

TEST(ComposeAlpha, WithoutAnOutlineEverythingIsOpaque) {
    const std::vector<Pixel> picture = {0x00112233u};  // whatever the top byte, it is opaque
    std::vector<Pixel> out;
    tk::x11::ComposeAlpha(picture.data(), 1, 1, 0xFF000000u, nullptr, 2, 1, out);
    EXPECT_EQ(out, (std::vector<Pixel>{0xFF112233u, 0xFF000000u}));
}

TEST(ComposeAlpha, AnOutlineReachingPastTheWindowIsCut) {
    const std::vector<Rect> shape = {{-5, -5, 50, 50}};
    std::vector<Pixel> out;
    tk::x11::ComposeAlpha(nullptr, 0, 0, 0x00FFFFFFu, &shape, 2, 2, out);
    EXPECT_EQ(out, (std::vector<Pixel>(4, 0xFFFFFFFFu)));
    const std::vector<Rect> none;
    tk::x11::ComposeAlpha(nullptr, 0, 0, 0x00FFFFFFu, &none, 2, 2, out);
    EXPECT_EQ(out, (std::vector<Pixel>(4, 0u)));  // an empty outline: all transparent
}

// The server keeps composed words by their key: whatever they are made of must tell keys
// apart, and the same parts must give the same key.
TEST(AlphaFrameKey, EveryPartOfTheWordsTellsKeysApart) {
    const std::vector<Rect> outline = {{1, 0, 3, 1}, {0, 2, 4, 3}};
    const uint64_t shape = tk::x11::OutlineKey(outline);
    const uint64_t base = tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, shape, 4, 3);
    EXPECT_EQ(tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, tk::x11::OutlineKey(outline), 4, 3), base);
    // Only the colour's low three bytes are drawn.
    EXPECT_EQ(tk::x11::AlphaFrameKey(7, 0xFFABCDEFu, shape, 4, 3), base);
    const std::vector<Rect> moved = {{1, 0, 3, 1}, {0, 2, 4, 4}};
    const uint64_t others[] = {
        tk::x11::AlphaFrameKey(8, 0x00ABCDEFu, shape, 4, 3),
        tk::x11::AlphaFrameKey(7, 0x00ABCDEEu, shape, 4, 3),
        tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, tk::x11::OutlineKey(moved), 4, 3),
        tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, tk::x11::OutlineKey({}), 4, 3),
        tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, std::nullopt, 4, 3),
        tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, shape, 3, 4),
        tk::x11::AlphaFrameKey(7, 0x00ABCDEFu, shape, 4, 4),
    };
    for (size_t i = 0; i < std::size(others); ++i) {
        EXPECT_NE(others[i], base) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(others[i], others[j]) << i << " " << j;
    }
}

}  // namespace
