// Pictures that declare a size beyond what can be shown are refused from their headers,
// before any pixel is decoded, with a reason that names the size: a picture set from
// someone else must not make the program allocate gigabytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/picture.h"
#include "toolkit/picture_decoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PAKILO_TEST_DATA) + "/pictures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A two-colour GIF with a logical screen of the given size and one 2 x 2 white frame at its
// top-left corner.
Bytes Gif(uint16_t screenW, uint16_t screenH) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    for (uint16_t v : {screenW, screenH}) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    const Bytes rest = {0x80, 0, 0,                                     // global table of 2 colours
                        0,    0, 0,    0xFF, 0xFF, 0xFF,                // black, white
                        0x2C, 0, 0,    0,    0,    2,    0,   2, 0, 0,  // a 2 x 2 frame at (0, 0)
                        2,    3, 0x4C, 0x12, 0x05, 0,    0x3B};         // clear, 1, 1, 1, 1, end
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The JPEG fixture with its frame header (SOF0) claiming width x height.
Bytes JpegClaiming(uint16_t width, uint16_t height, bool cutAfterFrameHeader) {
    Bytes b = ReadFixture("halves.jpg");
    size_t at = 2;
    while (at + 4 <= b.size() && b[at + 1] != 0xC0) at += 2 + (size_t{b[at + 2]} << 8 | b[at + 3]);
    EXPECT_LT(at + 9, b.size()) << "the fixture has no SOF0";
    if (at + 9 >= b.size()) return b;
    b[at + 5] = static_cast<uint8_t>(height >> 8);
    b[at + 6] = static_cast<uint8_t>(height);
    b[at + 7] = static_cast<uint8_t>(width >> 8);
    b[at + 8] = static_cast<uint8_t>(width);
    if (cutAfterFrameHeader) b.resize(at + 2 + (size_t{b[at + 2]} << 8 | b[at + 3]));
    return b;
}

// A BMP header of 24 bits per pixel declaring width x height, without any pixel data.
Bytes BmpHeaderOnly(int32_t width, int32_t height) {
    Bytes b(54, 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, static_cast<uint32_t>(width));
    put(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

TEST(PictureLimits, TheSmallFramePicturesDecode) {
    tk::Image gif;
    ASSERT_TRUE(tk::DecodePicture(Gif(2, 2), 0, gif).ok);
    EXPECT_EQ(gif.width, 2);
    EXPECT_EQ(gif.height, 2);
    EXPECT_EQ(gif.at(1, 1), tk::rgb(255, 255, 255));
    tk::Image jpeg;
    EXPECT_TRUE(tk::DecodePicture(JpegClaiming(16, 16, false), 0, jpeg).ok);
    EXPECT_EQ(jpeg.width, 16);
}

TEST(PictureLimits, ADeclaredSizeBeyondTheLimitIsRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        // The frame is tiny, but the logical screen is what the decoder would allocate.
        {"GIF screen 60000 x 60000, frame 2 x 2", Gif(60000, 60000),
         "画像が大きすぎます（60000 × 60000 ピクセル。表示できるのは 4096 × 4096 までです）"},
        {"GIF screen one pixel too high", Gif(2, 4097), "2 × 4097 ピクセル"},
        {"JPEG frame header 60000 x 60000", JpegClaiming(60000, 60000, false),
         "60000 × 60000 ピクセル"},
        // Only the headers are there: the size is what refuses it, not the missing scan.
        {"JPEG cut after a frame header of 4097 x 8", JpegClaiming(4097, 8, true),
         "4097 × 8 ピクセル"},
        {"BMP header 30000 x 30000 without pixels", BmpHeaderOnly(30000, 30000),
         "30000 × 30000 ピクセル"},
        {"top-down BMP header 8 x 5000 without pixels", BmpHeaderOnly(8, -5000),
         "8 × 5000 ピクセル"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Image img;
        const tk::Status s = tk::DecodePicture(c.bytes, 0, img);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.reason.find(c.reason), std::string::npos) << s.reason;
        EXPECT_TRUE(img.pixels.empty());
    }
}

// Files found by fuzzing whose headers made the checks around the decoder, or the decoder
// itself, compute out of range: a negative width, a row size times row count past 64 bits,
// Huffman tables of more than 256 codes. Run under the
// sanitizers, the old code failed here.
TEST(PictureLimits, HostileHeadersAreRefusedWithAReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"bmp-negative-width-row-pointer", "BMP"},
        {"bmp-stride-times-height-overflow", "BMP"},
        {"bmp-negative-width-palette-loop-hang", "BMP"},
        {"jpeg-huffman-counts-past-segment", "JPEG"},
        {"jpeg-huffman-table-overflow", "JPEG のデータが壊れています"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        tk::Image img;
        const tk::Status s = tk::DecodePicture(ReadFixture(std::string("hostile/") + name), 0, img);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.reason.find(reason), std::string::npos) << s.reason;
        EXPECT_TRUE(img.pixels.empty());
    }
}

// Scans naming a Huffman table that was never defined: stb, the Windows build's JPEG
// decoder, read past the table's limits on them. (libjpeg-turbo decodes the second with its
// standard tables.)
TEST(PictureLimits, StbIsNotGivenAScanWithAnUndefinedHuffmanTable) {
    for (const char* name :
         {"jpeg-undefined-huffman-table", "jpeg-sequential-scan-undefined-ac-table"}) {
        SCOPED_TRACE(name);
        tk::Image img;
        const tk::decode::Failure f =
            tk::decode::DecodeJpegWithStb(ReadFixture(std::string("hostile/") + name), {}, img);
        EXPECT_EQ(f.fault, tk::PictureFault::Damaged);
        EXPECT_TRUE(img.pixels.empty());
    }
}

TEST(PictureLimits, AHuffmanTableOfMoreThan256CodesIsRefused) {
    // A DHT segment whose 16 code counts add up to 16 x 255: the decoder's table has room
    // for 256 codes only.
    Bytes b = ReadFixture("halves.jpg");
    Bytes dht = {0xFF, 0xC4, 0x00, 0x13, 0x00};
    dht.insert(dht.end(), 16, 0xFF);
    b.insert(b.begin() + 2, dht.begin(), dht.end());
    tk::Image img;
    const tk::Status s = tk::DecodePicture(b, 0, img);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.reason.find("JPEG のデータが壊れています"), std::string::npos) << s.reason;
}

}  // namespace
