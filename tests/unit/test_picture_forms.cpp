// The BMP forms beyond plain rows (RLE4 and RLE8 with their escapes, bit fields, OS/2
// headers) and the key colour a transparent GIF's pixels take. tests/oracle_bmp compares
// many generated files with the platform's own reading; these pin the cases one by one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/picture.h"
#include "toolkit/picture_decoders.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tk::Pixel;
using tk::rgb;

void Put(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A BMP with a 40-byte header (or the 12-byte OS/2 one), the palette and the pixel data.
Bytes Bmp(int32_t w, int32_t h, uint32_t bpp, uint32_t compression,
          const std::vector<Pixel>& palette, const Bytes& data, bool os2 = false,
          const std::vector<uint32_t>& masks = {}) {
    Bytes info;
    if (os2) {
        Put(info, 12, 4);
        Put(info, static_cast<uint32_t>(w), 2);
        Put(info, static_cast<uint32_t>(h), 2);
        Put(info, 1, 2);
        Put(info, bpp, 2);
    } else {
        Put(info, 40, 4);
        Put(info, static_cast<uint32_t>(w), 4);
        Put(info, static_cast<uint32_t>(h), 4);
        Put(info, 1, 2);
        Put(info, bpp, 2);
        Put(info, compression, 4);
        Put(info, static_cast<uint32_t>(data.size()), 4);
        Put(info, 0, 4);
        Put(info, 0, 4);
        Put(info, static_cast<uint32_t>(palette.size()), 4);
        Put(info, 0, 4);
        for (uint32_t m : masks) Put(info, m, 4);
    }
    for (Pixel p : palette) Put(info, p & 0xFFFFFF, os2 ? 3 : 4);
    Bytes file = {'B', 'M'};
    const auto offset = static_cast<uint32_t>(14 + info.size());
    Put(file, offset + static_cast<uint32_t>(data.size()), 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

const Pixel K = rgb(1, 1, 1);  // colour 0: what no code reaches keeps
const Pixel A = rgb(200, 0, 0);
const Pixel B = rgb(0, 200, 0);
const Pixel C = rgb(0, 0, 200);
const std::vector<Pixel> kPalette = {K, A, B, C};

std::vector<Pixel> Decoded(const Bytes& file, tk::PictureFault* fault = nullptr) {
    tk::Image img;
    const tk::Status s = tk::DecodePicture(file, tk::kTransparentKey, img, {}, fault);
    EXPECT_EQ(s.ok, img.width > 0) << s.reason;
    return {img.pixels.begin(), img.pixels.end()};
}

TEST(PictureForms, Rle8EscapesPlacePixelsAsThePlatformDoes) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<Pixel> rows;  // top row first, 4 x 2
    };
    const Case cases[] = {
        {"runs and end of line", {2, 1, 2, 2, 0, 0, 4, 3, 0, 1}, {C, C, C, C, /**/ A, A, B, B}},
        {"a literal stretch of odd length is padded",
         {0, 3, 1, 2, 3, 0, 1, 1, 0, 0, 0, 4, 3, 2, 1, 3, 0, 1},
         {C, B, A, C, /**/ A, B, C, A}},
        {"end of picture early leaves colour 0", {1, 2, 0, 1}, {K, K, K, K, /**/ B, K, K, K}},
        {"a jump right and up skips pixels",
         {1, 1, 0, 2, 2, 1, 1, 3, 0, 1},
         {K, K, K, C, /**/ A, K, K, K}},
        {"a run past the right edge is cut there",
         {6, 1, 0, 0, 1, 2, 0, 1},
         {B, K, K, K, /**/ A, A, A, A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decoded(Bmp(4, 2, 8, 1, kPalette, c.data)), c.rows);
    }
}

TEST(PictureForms, Rle4RunsAlternateTheirTwoColours) {
    // A run of 5 of colours 1 and 2, then a literal of 3 (1, 3, 2) on the top row.
    const Bytes data = {5, 0x12, 0, 0, 0, 3, 0x13, 0x20, 0, 1};
    EXPECT_EQ(Decoded(Bmp(5, 2, 4, 2, kPalette, data)),
              (std::vector<Pixel>{A, C, B, K, K, /**/ A, B, A, B, A}));
}

TEST(PictureForms, RleDamageIsRefused) {
    using F = tk::PictureFault;
    struct Case {
        const char* what;
        Bytes data;
        F fault;
    };
    const Case cases[] = {
        {"ends inside a row", {2, 1}, F::CutShort},
        {"ends inside a literal", {0, 4, 1, 2}, F::CutShort},
        {"ends inside a jump", {0, 2, 1}, F::CutShort},
        {"a colour past the table", {2, 9, 0, 1}, F::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F fault = F::None;
        EXPECT_TRUE(Decoded(Bmp(4, 2, 8, 1, kPalette, c.data), &fault).empty());
        EXPECT_EQ(fault, c.fault);
    }
    F fault = F::None;
    EXPECT_TRUE(Decoded(Bmp(4, -2, 8, 1, kPalette, {0, 1}), &fault).empty()) << "top-down RLE";
    EXPECT_EQ(fault, F::Damaged);
}

TEST(PictureForms, BitFieldsWidenAsThePlatformDoes) {
    // 16 bits, 5-6-5: the platform keeps 5 bits of green, so green 3 of 63 gives 8, not 12.
    const Bytes px565 = {0xE0, 0x07, 0x1F, 0x00, 0x00, 0xF8, 0x60, 0x00};
    EXPECT_EQ(Decoded(Bmp(4, 1, 16, 3, {}, px565, false, {0xF800, 0x07E0, 0x001F})),
              (std::vector<Pixel>{rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 8, 0)}));
    // 32 bits with 10-bit fields: the top 8 bits of each.
    const Bytes px1010 = {0xFF, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
    EXPECT_EQ(Decoded(Bmp(2, 1, 32, 3, {}, px1010, false, {0x3FF00000, 0x000FFC00, 0x3FF})),
              (std::vector<Pixel>{rgb(0, 0, 255), rgb(255, 0, 0)}));
    // 16 bits without fields are 5-5-5.
    EXPECT_EQ(Decoded(Bmp(2, 1, 16, 0, {}, {0x00, 0x7C, 0x10, 0x42})),
              (std::vector<Pixel>{rgb(255, 0, 0), rgb(132, 132, 132)}));
}

TEST(PictureForms, Os2HeadersUseThreeByteColours) {
    // 2 x 2, 1 bit per pixel; rows of 4 bytes, bottom-up.
    const Bytes data = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    EXPECT_EQ(Decoded(Bmp(2, 2, 1, 0, {A, C}, data, true)), (std::vector<Pixel>{C, A, A, C}));
    const Bytes rgb24 = {1, 2, 3, 4, 5, 6, 0, 0};
    EXPECT_EQ(Decoded(Bmp(2, 1, 24, 0, {}, rgb24, true)),
              (std::vector<Pixel>{rgb(3, 2, 1), rgb(6, 5, 4)}));
}

// ImageMagick's RLE8 writing of the 5 x 3 test pattern, as the platform reads it under Wine
// (top row first): ImageMagick gives the pattern's black pixel at 4,0 colour 1.
TEST(PictureForms, ImageMagicksRle8GivesThePlatformsPixels) {
    std::ifstream in(std::string(PAKILO_TEST_DATA) + "/pictures/rle8.bmp", std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<Pixel> platform = {
        rgb(0xff, 0, 0),       rgb(0, 0xff, 0),       rgb(0, 0, 0xff),       rgb(0xff, 0xff, 0xff),
        rgb(1, 2, 3),          rgb(0x0a, 0x14, 0x1e), rgb(0xc8, 0x64, 0x32), rgb(0xff, 0xff, 0),
        rgb(0, 0xff, 0xff),    rgb(0xff, 0, 0xff),    rgb(0x80, 0x80, 0x80), rgb(1, 2, 3),
        rgb(0xfa, 0xf9, 0xf8), rgb(0x40, 0, 0x80),    rgb(0, 0x40, 0)};
    EXPECT_EQ(Decoded(file), platform);
}

// A GIF of the given colours and pixels, LZW-coded with 9-bit codes and a clear code often
// enough that the code size never grows.
Bytes Gif(int w, int h, const std::vector<Pixel>& colours, const Bytes& indices, int transparent) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put(b, static_cast<uint32_t>(w), 2);
    Put(b, static_cast<uint32_t>(h), 2);
    b.insert(b.end(), {0xF7, 0, 0});  // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        const Pixel p = i < static_cast<int>(colours.size()) ? colours[i] : rgb(0, 0, 0);
        b.insert(b.end(), {tk::red(p), tk::green(p), tk::blue(p)});
    }
    if (transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
    b.push_back(0x2C);
    Put(b, 0, 4);
    Put(b, static_cast<uint32_t>(w), 2);
    Put(b, static_cast<uint32_t>(h), 2);
    b.push_back(0);
    b.push_back(8);
    Bytes codes;
    uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](uint32_t code) {
        acc |= code << bits;
        bits += 9;
        while (bits >= 8) {
            codes.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 200 == 0) emit(256);
        emit(indices[i]);
    }
    emit(257);
    if (bits > 0) codes.push_back(static_cast<uint8_t>(acc));
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                 codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

TEST(PictureForms, TransparentGifPixelsTakeAColourNoOpaquePixelHas) {
    const Pixel face = tk::kTransparentKey;
    struct Case {
        const char* what;
        std::vector<Pixel> colours;  // colour 0 is the transparent one
        Pixel key;
    };
    const Case cases[] = {
        {"the button face is free", {rgb(9, 9, 9), A, B}, face},
        {"the art has the button face", {rgb(9, 9, 9), face, B}, rgb(0xEF, 0xF0, 0xF0)},
        {"the art has it and its nearest neighbour",
         {rgb(9, 9, 9), face, rgb(0xEF, 0xF0, 0xF0)},
         rgb(0xF0, 0xEF, 0xF0)},
        {"the transparent colour's own entry is the button face", {face, A, B}, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes gif = Gif(3, 1, c.colours, {0, 1, 2}, 0);
        EXPECT_EQ(Decoded(gif), (std::vector<Pixel>{c.key, c.colours[1], c.colours[2]}));
    }
    // Without transparency the art keeps every colour, the button face included.
    EXPECT_EQ(Decoded(Gif(2, 1, {face, A}, {0, 1}, -1)), (std::vector<Pixel>{face, A}));
}

TEST(PictureForms, TheFreeKeyIsTheNearestFreeColour) {
    const Pixel face = tk::kTransparentKey;
    std::vector<Pixel> used = {face};
    // Every colour within a distance of 1 of the button face taken: the next is at √2.
    for (int d : {-1, 1}) {
        used.push_back(rgb(static_cast<uint8_t>(0xF0 + d), 0xF0, 0xF0));
        used.push_back(rgb(0xF0, static_cast<uint8_t>(0xF0 + d), 0xF0));
        used.push_back(rgb(0xF0, 0xF0, static_cast<uint8_t>(0xF0 + d)));
    }
    EXPECT_EQ(tk::decode::FreeKeyColour(used, face), rgb(0xEF, 0xEF, 0xF0));
    EXPECT_EQ(tk::decode::FreeKeyColour({}, face), face);
    // At the corner of the colour cube the search stays inside it.
    EXPECT_EQ(tk::decode::FreeKeyColour(std::vector<Pixel>{rgb(255, 255, 255)}, rgb(255, 255, 255)),
              rgb(254, 255, 255));
}

}  // namespace

namespace {

Bytes Fixture(const std::string& name) {
    std::ifstream in(std::string(PAKILO_TEST_DATA) + "/pictures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PictureForms, AnInterlacedGifGivesTheRowsOfItsPlainCopy) {
    tk::Image interlaced;
    tk::Image plain;
    ASSERT_TRUE(tk::DecodePicture(Fixture("interlaced.gif"), tk::kTransparentKey, interlaced).ok);
    ASSERT_TRUE(tk::DecodePicture(Fixture("interlaced_plain.gif"), tk::kTransparentKey, plain).ok);
    EXPECT_EQ(interlaced.width, 24);
    EXPECT_EQ(interlaced.height, 17);
    EXPECT_EQ(interlaced.pixels, plain.pixels);
}

TEST(PictureForms, ProgressiveAndGreyJpegsDecode) {
    tk::Image progressive;
    ASSERT_TRUE(tk::DecodePicture(Fixture("progressive.jpg"), tk::kTransparentKey, progressive).ok);
    EXPECT_EQ(progressive.width, 24);
    EXPECT_EQ(progressive.height, 16);
    // The gradient runs from red at the top to blue at the bottom.
    EXPECT_GT(tk::red(progressive.at(12, 0)), 200);
    EXPECT_GT(tk::blue(progressive.at(12, 15)), 200);
    tk::Image grey;
    ASSERT_TRUE(tk::DecodePicture(Fixture("grey.jpg"), tk::kTransparentKey, grey).ok);
    for (Pixel p : grey.pixels) {
        EXPECT_EQ(tk::red(p), tk::green(p));
        EXPECT_EQ(tk::green(p), tk::blue(p));
    }
    EXPECT_GT(tk::red(grey.at(0, 0)), 200);
    EXPECT_LT(tk::red(grey.at(0, 15)), 50);
}

}  // namespace

namespace {

// Rows long enough for the 16-byte path of the 24-bit rows, with every width remainder.
TEST(PictureForms, Wide24BitRowsKeepEveryPixel) {
    for (int32_t w : {6, 7, 8, 9, 37}) {
        SCOPED_TRACE(w);
        const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
        Bytes data(stride * 2, 0);
        std::vector<Pixel> expected(static_cast<size_t>(w) * 2);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* px = data.data() + static_cast<size_t>(y) * stride + 3 * x;
                px[0] = static_cast<uint8_t>(x * 7 + y);   // blue
                px[1] = static_cast<uint8_t>(x * 13 + 5);  // green
                px[2] = static_cast<uint8_t>(255 - x);     // red
                expected[static_cast<size_t>((1 - y) * w + x)] = rgb(px[2], px[1], px[0]);
            }
        }
        EXPECT_EQ(Decoded(Bmp(w, 2, 24, 0, {}, data)), expected);
    }
}

}  // namespace
