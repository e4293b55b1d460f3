// Picture decoding: the pixels every backend gets from a BMP, GIF or JPEG file, and the
// reasons given for files that cannot be shown.
#include "toolkit/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using tk::Pixel;
using tk::rgb;

// EXPECT rather than ASSERT, which cannot stand in a function that returns a value. A missing file
// is reported and then read as no bytes, so the decode that follows fails too.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PAKILO_TEST_DATA) + "/pictures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 5 x 3 pattern that tests/data/pictures/make_fixtures.sh writes in several BMP forms.
const Pixel kPattern[3][5] = {
    {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255), rgb(0, 0, 0)},
    {rgb(10, 20, 30), rgb(200, 100, 50), rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)},
    {rgb(128, 128, 128), rgb(1, 2, 3), rgb(250, 249, 248), rgb(64, 0, 128), rgb(0, 64, 0)},
};

// Neither kPattern nor the GIF test's opaque colours contain it, so finding it in a picture means
// a transparent pixel was filled.
constexpr Pixel kBackground = rgb(12, 34, 56);

tk::Status Decode(const std::vector<uint8_t>& bytes, tk::Image& out,
                  const tk::DecodeLimits& limits = {}, tk::PictureFault* fault = nullptr) {
    return tk::DecodePicture(bytes, kBackground, out, limits, fault);
}

class BmpPattern : public testing::TestWithParam<const char*> {};

TEST_P(BmpPattern, DecodesEveryPixelInPlace) {
    tk::Image img;
    const tk::Status s = Decode(ReadFixture(GetParam()), img);
    ASSERT_TRUE(s.ok) << s.reason;
    // Size first, and with ASSERT: the loops below read 3 rows of 5 through at().
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(img.at(x, y), kPattern[y][x]) << "pixel " << x << "," << y;
}

// Bottom-up and top-down rows, three depths, and a palette whose entries are scattered.
INSTANTIATE_TEST_SUITE_P(Forms, BmpPattern,
                         testing::Values("rgb24.bmp", "rgb24_topdown.bmp", "pal8.bmp",
                                         "pal8_topdown.bmp", "pal4.bmp"));

TEST(DecodePicture, OneBitBmpGivesItsTwoPaletteColours) {
    tk::Image img;
    ASSERT_TRUE(Decode(ReadFixture("mono1.bmp"), img).ok);
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 3);
    // How the other colours fall to black or white is left open; only the pattern's own white and
    // black have a sure answer.
    for (Pixel p : img.pixels) EXPECT_TRUE(p == rgb(0, 0, 0) || p == rgb(255, 255, 255));
    EXPECT_EQ(img.at(3, 0), rgb(255, 255, 255));  // white in the pattern
    EXPECT_EQ(img.at(4, 0), rgb(0, 0, 0));        // black in the pattern
}

TEST(DecodePicture, BmpAlphaChannelIsIgnored) {
    // Rows bottom-up: the alpha bytes are 0x00, 0x80, 0xFF and 0x01.
    tk::Image img;
    ASSERT_TRUE(Decode(ReadFixture("alpha32.bmp"), img).ok);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    // The first row stored is the bottom one, so (0, 1) has alpha 0x00. Were alpha applied, this
    // pixel would vanish; it must keep its full colour.
    EXPECT_EQ(img.at(0, 1), rgb(0x33, 0x22, 0x11));
    EXPECT_EQ(img.at(1, 1), rgb(0x66, 0x55, 0x44));
    EXPECT_EQ(img.at(0, 0), rgb(0x99, 0x88, 0x77));
    EXPECT_EQ(img.at(1, 0), rgb(0xCC, 0xBB, 0xAA));
}

TEST(DecodePicture, GifTransparentPixelsTakeThePreferredKeyWhenItIsFree) {
    const Pixel r = rgb(255, 0, 0), b = rgb(0, 0, 255), w = rgb(255, 255, 255);
    const Pixel g = rgb(0, 255, 0);
    struct Case {
        const char* file;
        // What the four green positions hold after decoding: the key when green is transparent,
        // green itself when it is not.
        Pixel greenBecomes;
    };
    for (const Case& c : {Case{"transparent.gif", kBackground}, Case{"opaque.gif", g}}) {
        SCOPED_TRACE(c.file);
        tk::Image img;
        ASSERT_TRUE(Decode(ReadFixture(c.file), img).ok);
        const Pixel t = c.greenBecomes;
        const std::vector<Pixel> expected = {t, r, t, b, r, t, w, t};
        EXPECT_EQ(img.width, 4);
        EXPECT_EQ(img.height, 2);
        EXPECT_EQ(img.pixels, expected);
    }
}

TEST(DecodePicture, JpegKeepsItsSizeAndRoughlyItsColours) {
    tk::Image img;
    ASSERT_TRUE(Decode(ReadFixture("halves.jpg"), img).ok);
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 16);
    // JPEG is lossy, so each channel may be off by up to 12.
    auto near = [](Pixel p, int r, int g, int b) {
        return std::abs(tk::red(p) - r) <= 12 && std::abs(tk::green(p) - g) <= 12 &&
               std::abs(tk::blue(p) - b) <= 12;
    };
    // Rows 0, 5, 10 and 15 take in both edges; columns 2 and 13 keep away from the middle, where
    // compression blends the two colours.
    for (int32_t y = 0; y < 16; y += 5) {
        EXPECT_TRUE(near(img.at(2, y), 200, 40, 40)) << std::hex << img.at(2, y);
        EXPECT_TRUE(near(img.at(13, y), 40, 40, 200)) << std::hex << img.at(13, y);
    }
    // near() looks at colour only; the top byte has to be full in each pixel as well.
    for (Pixel p : img.pixels) EXPECT_EQ(p >> 24, 0xFFu);
}

// n must not exceed the size, or the end iterator runs past the data. Callers that subtract from
// size() rely on the fixture being longer than that.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// The JPEG with its first Huffman table claiming 16 x 255 codes, more than the 256 a table
// can hold; a decoder that believes the counts writes past its tables.
std::vector<uint8_t> OverfullHuffmanTable(std::vector<uint8_t> jpg) {
    // The search starts behind the two-byte FF D8. A table segment is FF C4, two length bytes, one
    // id byte, then 16 counts, so the counts sit at i + 5 to i + 20, and i + 21 < size keeps the
    // last of them inside.
    for (size_t i = 2; i + 21 < jpg.size(); ++i) {
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC4) {
            for (size_t k = 0; k < 16; ++k) jpg[i + 5 + k] = 0xFF;
            return jpg;
        }
    }
    // Without this, an untouched JPEG would go on to decode well and the test would fail far from
    // the cause.
    ADD_FAILURE() << "no Huffman table in the fixture";
    return jpg;
}

// The BMP with another compression code in its header.
std::vector<uint8_t> WithCompression(std::vector<uint8_t> bmp, uint8_t compression) {
    // Offset 30 is the low byte of the little-endian compression field: 14 bytes of file header
    // plus 16 into the info header.
    bmp[30] = compression;
    return bmp;
}

TEST(DecodePicture, RefusesWhatCannotBeShownWithAReason) {
    const auto bmp = ReadFixture("rgb24.bmp");
    const auto pal = ReadFixture("pal8.bmp");
    const auto gif = ReadFixture("transparent.gif");
    const auto jpg = ReadFixture("halves.jpg");
    const auto rle = ReadFixture("rle8.bmp");
    using F = tk::PictureFault;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        F fault;
        // Searched for inside the message, so a bare "BMP" checks just that the right format is
        // named.
        const char* reason;
        F orFault = F::None;  // where the decoders of the two builds tell the damage apart
    };
    const Case cases[] = {
        {"empty", {}, F::Empty, "ファイルが空です"},
        {"text", Text("hello, this is not a picture"), F::NotAPicture,
         "BMP、GIF、JPEG のどの画像でもありません"},
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, F::NotAPicture, "BMP、GIF、JPEG"},
        {"BMP signature only", Text("BM"), F::CutShort, "BMP のデータが途中で切れています"},
        {"BMP header cut", Prefix(bmp, 30), F::CutShort, "BMP"},
        {"BMP pixels cut", Prefix(bmp, 80), F::CutShort, "BMP"},
        {"BMP last byte missing", Prefix(bmp, bmp.size() - 1), F::CutShort, "BMP"},
        {"BMP palette picture cut", Prefix(pal, pal.size() - 4), F::CutShort, "BMP"},
        {"BMP RLE8 cut", Prefix(rle, rle.size() - 8), F::CutShort, "BMP"},
        {"BMP holding a PNG", WithCompression(bmp, 5), F::Unsupported,
         "この BMP の形式には対応していません"},
        {"BMP index beyond palette", ReadFixture("pal8_short_palette.bmp"), F::Damaged,
         "BMP のデータが壊れています"},
        {"GIF header only", Prefix(gif, 10), F::CutShort, "GIF のデータが途中で切れています"},
        {"GIF without pixel data", Prefix(gif, gif.size() - 12), F::CutShort, "GIF"},
        {"GIF pixel data cut", Prefix(gif, gif.size() - 3), F::CutShort, "GIF"},
        {"JPEG markers only", Prefix(jpg, 4), F::CutShort, "JPEG のデータが途中で切れています"},
        {"JPEG half", Prefix(jpg, jpg.size() / 2), F::CutShort, "JPEG"},
        {"JPEG without end marker", Prefix(jpg, jpg.size() - 2), F::CutShort, "JPEG"},
        {"JPEG overfull Huffman table", OverfullHuffmanTable(jpg), F::Damaged,
         "JPEG のデータが壊れています"},
        {"JPEG garbage after signature", Text("\xFF\xD8\xFFgarbage garbage garbage"), F::Damaged,
         "JPEG", F::CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as 2 x 2 so that img.empty() below proves a refused file clears the output and
        // not merely leaves it unset.
        tk::Image img(2, 2);
        F fault = F::None;
        const tk::Status s = Decode(c.bytes, img, {}, &fault);
        EXPECT_FALSE(s.ok);
        // orFault lets the garbage JPEG report either Damaged or CutShort.
        if (fault != c.orFault) {
            EXPECT_EQ(fault, c.fault);
        }
        EXPECT_NE(s.reason.find(c.reason), std::string::npos) << s.reason;
        EXPECT_TRUE(img.empty());
    }
}

// A 24-bit BMP header that claims the given size and carries no pixel data at all: if the
// size were not refused first, the reason would be the missing data, or an allocation.
std::vector<uint8_t> BmpHeader(int32_t w, int32_t h) {
    // 54 is the 14-byte file header plus the 40-byte info header; fields not put below stay zero,
    // which for compression means plain rows.
    std::vector<uint8_t> b(54, 0);
    // Writes v low byte first, as BMP fields are stored: 100000 in 4 bytes gives A0 86 01 00.
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    // A negative height wraps to its two's complement bits, which is how a BMP marks top-down
    // rows.
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return b;
}

TEST(DecodePicture, RefusesADeclaredSizeBeyondTheLimitsBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        tk::DecodeLimits limits;
        const char* reason;
    };
    // A GIF screen descriptor of 5000 x 5000 with nothing after it.
    const std::vector<uint8_t> gif = {'G',  'I',  'F',  '8', '9', 'a', 0x88,
                                      0x13, 0x88, 0x13, 0,   0,   0};
    // Each side is limited on its own, so 4097 x 1 is refused though it has few pixels. The GIF's
    // 0x88 0x13 is 0x1388 = 5000, low byte first, and a top-down height is reported without its
    // sign.
    const Case cases[] = {
        {"huge BMP",
         BmpHeader(100000, 100000),
         {},
         "画像が大きすぎます（100000 × 100000 ピクセル。表示できるのは 4096 × 4096 までです）"},
        {"huge top-down BMP", BmpHeader(100000, -100000), {}, "100000 × 100000 ピクセル"},
        {"wide BMP", BmpHeader(4097, 1), {}, "4097 × 1 ピクセル"},
        {"huge GIF", gif, {}, "5000 × 5000 ピクセル"},
        {"one pixel too wide",
         ReadFixture("rgb24.bmp"),
         {4, 3},
         "5 × 3 ピクセル。表示できるのは 4 × 3 まで"},
        {"one pixel too high", ReadFixture("rgb24.bmp"), {5, 2}, "表示できるのは 5 × 2 まで"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Image img;
        const tk::Status s = Decode(c.bytes, img, c.limits);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.reason.find(c.reason), std::string::npos) << s.reason;
    }
    // The limits are inclusive: a 5 x 3 picture passes a limit of exactly 5 x 3.
    tk::Image exact;
    EXPECT_TRUE(Decode(ReadFixture("rgb24.bmp"), exact, {5, 3}).ok);
}

// A negative width has no meaning, unlike a negative height, so the list holds -5 only as a width.
TEST(DecodePicture, RefusesAnImpossibleDeclaredSize) {
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-5, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        tk::Image img;
        const tk::Status s = Decode(BmpHeader(w, h), img);
        EXPECT_FALSE(s.ok);
        // The wording is left open, but a refusal without any reason would fail.
        EXPECT_FALSE(s.reason.empty());
    }
}

}  // namespace
