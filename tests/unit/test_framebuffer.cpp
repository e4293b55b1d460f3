// The persistent image of a form: clear, draw a picture through a clip, read pixels back.
#include "toolkit/framebuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tk::Pixel;
using tk::Rect;

constexpr Pixel kBack = tk::rgb(1, 2, 3);

// A picture whose every pixel is different, so a pixel copied from the wrong place shows.
tk::Image Numbered(int32_t w, int32_t h) {
    tk::Image img(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            img.at(x, y) = tk::rgb(static_cast<uint8_t>(100 + x), static_cast<uint8_t>(y), 200);
    return img;
}

// Draws a picture into an image with no shortcuts: the reference the framebuffer must match.
std::vector<Pixel> Expected(int32_t w, int32_t h, const tk::Image& img, int32_t px, int32_t py,
                            const std::vector<Rect>* clip) {
    std::vector<Pixel> out(static_cast<size_t>(w) * h, kBack);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t ix = x - px;
            const int32_t iy = y - py;
            if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) continue;
            bool inside = clip == nullptr;
            if (clip != nullptr)
                for (const Rect& r : *clip)
                    inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            if (inside) out[static_cast<size_t>(y) * w + x] = img.at(ix, iy);
        }
    }
    return out;
}

tk::Framebuffer Cleared(int32_t w, int32_t h) {
    tk::Framebuffer fb;
    fb.resize(w, h);
    fb.clear(kBack);
    return fb;
}

TEST(Framebuffer, ResizeClearsToTheLastBackground) {
    tk::Framebuffer fb = Cleared(3, 2);
    fb.resize(4, 5);
    EXPECT_EQ(fb.width(), 4);
    EXPECT_EQ(fb.height(), 5);
    EXPECT_EQ(fb.image().pixels, std::vector<Pixel>(20, kBack));
    fb.resize(-1, 7);
    EXPECT_EQ(fb.width(), 0);
    EXPECT_TRUE(fb.image().pixels.empty());
}

TEST(Framebuffer, PixelOutOfRangeIsTheBackground) {
    tk::Framebuffer fb = Cleared(2, 2);
    fb.draw(Numbered(2, 2), 0, 0, {}, false);
    EXPECT_EQ(fb.pixel(1, 1), Numbered(2, 2).at(1, 1));
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{2, 0}, std::pair{0, 2}})
        EXPECT_EQ(fb.pixel(x, y), kBack) << x << "," << y;
}

TEST(Framebuffer, DrawsOnlyInsideTheClip) {
    const tk::Image img = Numbered(6, 5);
    struct Case {
        const char* what;
        int32_t x, y;
        std::vector<Rect> clip;
    };
    const Case cases[] = {
        {"one band of two rectangles", 0, 0, {{1, 1, 3, 2}, {4, 1, 6, 2}}},
        {"two bands, picture offset", 2, 1, {{0, 0, 8, 2}, {3, 2, 5, 6}}},
        {"clip wider than the picture", 1, 1, {{0, 0, 8, 8}}},
        {"clip partly outside the framebuffer", 0, 0, {{-3, -3, 2, 2}, {5, 5, 20, 20}}},
        {"empty and inverted rectangles", 0, 0, {{2, 2, 2, 4}, {3, 3, 1, 1}}},
        {"clip beside the picture", 0, 0, {{6, 0, 8, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Framebuffer fb = Cleared(8, 7);
        fb.draw(img, c.x, c.y, c.clip, true);
        EXPECT_EQ(fb.image().pixels, Expected(8, 7, img, c.x, c.y, &c.clip));
    }
}

TEST(Framebuffer, EmptyClipDrawsNothingButNoClipDrawsAll) {
    const tk::Image img = Numbered(3, 3);
    tk::Framebuffer fb = Cleared(4, 4);
    const uint64_t before = fb.generation();
    fb.draw(img, 0, 0, {}, true);
    EXPECT_EQ(fb.image().pixels, std::vector<Pixel>(16, kBack));
    EXPECT_EQ(fb.generation(), before);
    fb.draw(img, 1, 1, {}, false);
    EXPECT_EQ(fb.image().pixels, Expected(4, 4, img, 1, 1, nullptr));
    EXPECT_GT(fb.generation(), before);
}

TEST(Framebuffer, UnclippedDrawIsCutAtEveryEdge) {
    const tk::Image img = Numbered(4, 3);
    const std::pair<int32_t, int32_t> positions[] = {
        {-2, -1}, {3, 2}, {-3, 3},        {4, -2},
        {-10, 0}, {0, 9}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}};
    for (auto [x, y] : positions) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        tk::Framebuffer fb = Cleared(5, 4);
        fb.draw(img, x, y, {}, false);
        if (x > 100 || x < -100)
            EXPECT_EQ(fb.image().pixels, std::vector<Pixel>(20, kBack));
        else
            EXPECT_EQ(fb.image().pixels, Expected(5, 4, img, x, y, nullptr));
    }
}

TEST(Framebuffer, ClearAfterDrawRestoresTheBackground) {
    tk::Framebuffer fb = Cleared(3, 3);
    fb.draw(Numbered(3, 3), 0, 0, {}, false);
    const uint64_t drawn = fb.generation();
    fb.clear(tk::rgb(9, 9, 9));
    EXPECT_EQ(fb.image().pixels, std::vector<Pixel>(9, tk::rgb(9, 9, 9)));
    EXPECT_EQ(fb.pixel(-1, -1), tk::rgb(9, 9, 9));
    EXPECT_GT(fb.generation(), drawn);
}

TEST(Framebuffer, DrawingAnEmptyPictureChangesNothing) {
    tk::Framebuffer fb = Cleared(3, 3);
    const uint64_t before = fb.generation();
    fb.draw(tk::Image(), 0, 0, {}, false);
    EXPECT_EQ(fb.generation(), before);
    EXPECT_EQ(fb.image().pixels, std::vector<Pixel>(9, kBack));
}

// A still frame drawn anew (clear, then the same picture) is no new frame; any other
// content, or a new size with the same pixels, is.
TEST(Framebuffer, OnlyANewFrameIsTakenAsNew) {
    tk::Framebuffer fb = Cleared(3, 3);
    const tk::Image picture = Numbered(2, 2);
    auto frame = [&](int32_t x) {
        fb.clear(kBack);
        fb.draw(picture, x, 0, {}, false);
    };
    frame(0);
    EXPECT_TRUE(fb.takeNewFrame());   // the first frame is always new
    EXPECT_FALSE(fb.takeNewFrame());  // nothing drawn since
    frame(0);
    EXPECT_FALSE(fb.takeNewFrame());  // drawn again, the same pixels
    frame(1);
    EXPECT_TRUE(fb.takeNewFrame());
    frame(0);
    EXPECT_TRUE(fb.takeNewFrame());  // back to the first: new against the last one taken
    fb.resize(9, 1);                 // nine background pixels, as before, in another shape
    fb.clear(kBack);
    fb.draw(picture, 0, 0, {}, false);
    EXPECT_TRUE(fb.takeNewFrame());
}

// The key names the content: the same pixels give the same key whenever they are taken,
// any change of a pixel or of the size gives another.
TEST(Framebuffer, TheFrameKeyNamesTheContent) {
    tk::Framebuffer fb = Cleared(3, 3);
    const tk::Image picture = Numbered(2, 2);
    auto take = [&](int32_t x) {
        fb.clear(kBack);
        fb.draw(picture, x, 0, {}, false);
        (void)fb.takeNewFrame();
        return fb.frameKey();
    };
    const uint64_t first = take(0);
    const uint64_t second = take(1);
    EXPECT_NE(first, second);
    EXPECT_EQ(take(0), first);  // shown again: the same key
    fb.clear(kBack);
    fb.draw(picture, 0, 0, {}, false);
    fb.draw(tk::Image(1, 1, tk::rgb(9, 9, 9)), 2, 2, {}, false);  // one pixel differs
    (void)fb.takeNewFrame();
    EXPECT_NE(fb.frameKey(), first);
    fb.resize(9, 1);  // nine background pixels, as the cleared 3 x 3, in another shape
    fb.clear(kBack);
    (void)fb.takeNewFrame();
    const uint64_t wide = fb.frameKey();
    fb.resize(3, 3);
    fb.clear(kBack);
    (void)fb.takeNewFrame();
    EXPECT_NE(fb.frameKey(), wide);
}

// A picture with an identity drawn after a clear is kept as those steps; when the same steps
// come again the key is known without the pixels. Whatever the steps, the pixels read back,
// the key and the answer of takeNewFrame are those of drawing the pixels themselves.
TEST(Framebuffer, APictureDrawnByItsIdentityGivesTheFrameOfItsPixels) {
    const auto picture = std::make_shared<const tk::Image>(Numbered(4, 3));
    const auto other = std::make_shared<const tk::Image>(Numbered(4, 3));  // equal pixels
    const std::vector<Rect> band{{0, 0, 2, 1}, {1, 1, 4, 3}};
    const std::vector<Rect> otherBand{{0, 0, 2, 1}, {1, 1, 3, 3}};
    struct Case {
        std::string name;
        int32_t x, y;
        const std::vector<Rect>* clip;  // null: unclipped
    };
    const std::vector<Case> cases = {
        {"whole, at the corner", 0, 0, nullptr}, {"moved, partly outside", 2, -1, nullptr},
        {"through a clip", 0, 0, &band},         {"through another clip", 0, 0, &otherBand},
        {"clipped and moved", -1, 1, &band},
    };
    const std::vector<Rect> none;
    auto byIdentity = [&](tk::Framebuffer& fb, const Case& c, uint64_t id) {
        fb.clear(kBack);
        fb.draw(id == 7 ? other : picture, id, c.x, c.y, c.clip ? *c.clip : none,
                c.clip != nullptr);
    };
    auto byPixels = [&](tk::Framebuffer& fb, const Case& c) {
        fb.clear(kBack);
        fb.draw(*picture, c.x, c.y, c.clip ? *c.clip : none, c.clip != nullptr);
    };
    tk::Framebuffer steps = Cleared(4, 4);
    tk::Framebuffer pixels = Cleared(4, 4);
    for (int round = 0; round < 2; ++round) {  // the second round finds every key known
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (round == 0 ? ", first" : ", again"));
            byIdentity(steps, c, 5);
            byPixels(pixels, c);
            EXPECT_EQ(steps.takeNewFrame(), pixels.takeNewFrame());
            EXPECT_EQ(steps.frameKey(), pixels.frameKey());
            byIdentity(steps, c, 5);  // the still frame drawn again
            EXPECT_FALSE(steps.takeNewFrame());
            byIdentity(steps, c, 7);  // another picture with the same pixels: no new frame
            EXPECT_FALSE(steps.takeNewFrame());
            EXPECT_EQ(steps.frameKey(), pixels.frameKey());
            EXPECT_EQ(steps.pixel(1, 1), pixels.pixel(1, 1));
            EXPECT_EQ(steps.image().pixels, Expected(4, 4, *picture, c.x, c.y, c.clip));
        }
    }
    // A second drawing on top of the remembered one is drawn too, and so is a resize.
    byIdentity(steps, cases[0], 5);
    steps.draw(picture, 5, 1, 1, {}, false);
    byPixels(pixels, cases[0]);
    pixels.draw(*picture, 1, 1, {}, false);
    EXPECT_EQ(steps.takeNewFrame(), pixels.takeNewFrame());
    EXPECT_EQ(steps.frameKey(), pixels.frameKey());
    EXPECT_EQ(steps.image().pixels, pixels.image().pixels);
    steps.resize(2, 2);
    EXPECT_EQ(steps.image().pixels, std::vector<Pixel>(4, kBack));
    // A drawing that touches no pixel is no change.
    byIdentity(steps, cases[0], 5);
    (void)steps.takeNewFrame();
    steps.draw(picture, 5, 9, 9, {}, false);
    EXPECT_FALSE(steps.takeNewFrame());
}

}  // namespace
