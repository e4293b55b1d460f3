// Picture files turned into slots: the stored records byte for byte, the key colour, the
// record's capacity and the pictures that cannot be read.
#include <cstring>

#include "region/picture_to_region.h"
#include "tests/unit/region_fixture.h"
#include "toolkit/picture.h"

namespace {

using rgn_test::kInk;
using rgn_test::kKey;

// Adds nothing to the shared fixture. It gives these tests their own suite name, while make, bmp,
// file, holder, elements and hl_ come from RgnTest.
class Conversion : public rgn_test::RgnTest {};

// The RGNDATA bytes a record must start with for these rectangles.
std::vector<uint8_t> ExpectedRecord(const std::vector<tk::Rect>& rects, tk::Rect bound) {
    std::vector<uint8_t> out;
    // Keeps the low 32 bits and emits them lowest byte first, so 32 becomes 20 00 00 00 whatever
    // the byte order of the machine running the test.
    auto put = [&out](int64_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    };
    // The header takes 32 bytes: its own size, the type, the rectangle count, the byte length of
    // the rectangles and the four bounds. One rectangle adds 16 bytes, so the 3x1 case expects 48
    // in all.
    put(32);
    put(1);
    put(static_cast<int64_t>(rects.size()));
    put(static_cast<int64_t>(rects.size() * 16));
    for (int32_t v : {bound.left, bound.top, bound.right, bound.bottom}) put(v);
    for (const tk::Rect& r : rects) {
        for (int32_t v : {r.left, r.top, r.right, r.bottom}) put(v);
    }
    return out;
}

TEST_F(Conversion, RecordsHoldTheBandedRectanglesByteForByte) {
    const tk::Pixel K = kKey;
    const tk::Pixel O = kInk;
    const tk::Pixel P = tk::rgb(0, 0, 0);
    struct Case {
        std::string name;
        int32_t w, h;
        std::vector<tk::Pixel> pixels;
        std::vector<tk::Rect> rects;
        tk::Rect bound;
    };
    // A rectangle's right and bottom edges are exclusive. In the 2x3 case row 0 is key, ink and
    // gives {1, 0, 2, 1}. Rows 1 and 2 are opaque across both columns, though in different
    // colours, so they merge into {0, 1, 2, 3}. A picture without key pixels expects no rectangles
    // and a zero bound, which leaves the 32-byte header alone.
    const std::vector<Case> cases = {
        {"3x1 key, other, other", 3, 1, {K, O, O}, {{1, 0, 3, 1}}, {1, 0, 3, 1}},
        {"4x1 second run ends at the width",
         4,
         1,
         {K, O, K, P},
         {{1, 0, 2, 1}, {3, 0, 4, 1}},
         {1, 0, 4, 1}},
        {"2x3 equal rows merge",
         2,
         3,
         {K, O, O, P, P, O},
         {{1, 0, 2, 1}, {0, 1, 2, 3}},
         {0, 0, 2, 3}},
        {"one colour", 5, 4, std::vector<tk::Pixel>(20, O), {}, {}},
        {"1x1", 1, 1, {O}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh fixture the second case would take the next slot, and the checks on the
        // first slot and on record 0 would look at the wrong picture.
        TearDown();
        SetUp();
        tk::Image img(c.w, c.h);
        img.pixels.assign(c.pixels.begin(), c.pixels.end());
        EXPECT_EQ(make(bmp("p.bmp", img)), pakilo::kFirstPictureSlot);
        const pakilo::RegionRecord& r = pakilo::Regions().store.PictureRGNData[0];
        const std::vector<uint8_t> expected = ExpectedRecord(c.rects, c.bound);
        // The comparison below covers just as many bytes as are expected, so a record with extra
        // rectangles would pass it; the size check catches that.
        ASSERT_EQ(r.dataSize(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), r.bytes.begin()));
        EXPECT_TRUE(pakilo::SlotReady(pakilo::kFirstPictureSlot));
        // The slot's picture is the file's, at its own size.
        EXPECT_EQ(holder().pPicture(pakilo::kFirstPictureSlot).picture()->image.pixels, c.pixels);
        // The slot reports its width at 15 units per pixel, so the 3-pixel picture is 45 wide.
        EXPECT_EQ(holder().pPicture(pakilo::kFirstPictureSlot).width(),
                  15.0f * static_cast<float>(c.w));
        EXPECT_TRUE(hl_->messages().empty());
    }
}

TEST_F(Conversion, OnlyExactlyTheKeyColourIsAHole) {
    struct Case {
        tk::Pixel centre;
        bool hole;
    };
    // The three near misses lie one step from rgb(255, 0, 255), each in a different channel, so a
    // tolerant comparison or one that skips a channel would fail here.
    const std::vector<Case> cases = {
        {kKey, true},
        {tk::rgb(254, 0, 255), false},
        {tk::rgb(255, 1, 255), false},
        {tk::rgb(255, 0, 254), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.centre));
        TearDown();
        SetUp();
        tk::Image img(5, 4, kKey);
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 4; ++x) img.at(x, y) = kInk;
        img.at(2, 2) = c.centre;
        make(bmp("p.bmp", img));
        // The ink covers columns 1 to 3 of rows 1 to 3. A hole at (2, 2) splits row 2 into two
        // runs, which also keeps rows 1 and 3 from merging across it. With no hole the three equal
        // rows become one rectangle.
        const std::vector<tk::Rect> holed = {
            {1, 1, 4, 2}, {1, 2, 2, 3}, {3, 2, 4, 3}, {1, 3, 4, 4}};
        const std::vector<tk::Rect> solid = {{1, 1, 4, 4}};
        EXPECT_EQ(rgn_test::RectsOf(pakilo::Regions().store.PictureRGNData[0]),
                  c.hole ? holed : solid);
    }
}

// 3 pixels wide, `rows` high, one opaque pixel per row alternating between columns 1 and
// 2: no two rows alike, so one rectangle per row.
tk::Image Zigzag(int32_t rows) {
    tk::Image img(3, rows, kKey);
    for (int32_t y = 0; y < rows; ++y) img.at(1 + y % 2, y) = kInk;
    return img;
}

TEST_F(Conversion, ARecordHolds2049RectanglesAndNoMore) {
    // One rectangle per row makes the height the rectangle count. At the limit the record is 32 +
    // 2049 × 16 = 32816 bytes.
    EXPECT_EQ(make(bmp("fits.bmp", Zigzag(2049))), pakilo::kFirstPictureSlot);
    EXPECT_EQ(pakilo::Regions().store.PictureRGNData[0].nCount(), 2049u);
    EXPECT_TRUE(hl_->messages().empty());

    const std::string big = bmp("big.bmp", Zigzag(2050));
    // The refused picture still returns the number it tried for, so the return value alone does
    // not tell success. The message, the zeroed record and the slot list do.
    EXPECT_EQ(make(big), pakilo::kFirstPictureSlot + 1);
    EXPECT_EQ(hl_->messages(), std::vector<std::string>{"画像サイズが大きすぎます。"});
    EXPECT_TRUE(rgn_test::AllZero(pakilo::Regions().store.PictureRGNData[1]));
    // No slot is left behind: the next picture takes the same number.
    EXPECT_EQ(elements(), (std::vector<int16_t>{0, pakilo::kFirstPictureSlot}));
    EXPECT_FALSE(pakilo::SlotReady(pakilo::kFirstPictureSlot + 1));
}

TEST_F(Conversion, ATooLargePictureLeavesAnEarlierSetsRecordAsItWas) {
    tk::Image small(4, 4, kKey);
    small.at(1, 1) = kInk;
    make(bmp("small.bmp", small));
    // Taken before ClearRGNPictures, so the final comparison covers both the clearing and the
    // refused picture: neither may alter the record's bytes, although the slot number is free
    // again.
    const auto stale = pakilo::Regions().store.PictureRGNData[0].bytes;
    pakilo::ClearRGNPictures();
    // A dither: every other pixel the key colour, 50 runs in each of 100 rows.
    tk::Image dither(100, 100, kInk);
    // Even rows have the key colour at columns 0, 2, 4 and odd rows at 1, 3, 5, so neighbouring
    // rows never match and cannot merge. That makes 100 × 50 = 5000 rectangles, well past 2049.
    for (int y = 0; y < 100; ++y)
        for (int x = (y % 2); x < 100; x += 2) dither.at(x, y) = kKey;
    EXPECT_EQ(make(bmp("dither.bmp", dither)), pakilo::kFirstPictureSlot);
    EXPECT_EQ(hl_->messages(), std::vector<std::string>{"画像サイズが大きすぎます。"});
    EXPECT_EQ(pakilo::Regions().store.PictureRGNData[0].bytes, stale);
    EXPECT_EQ(elements(), std::vector<int16_t>{0});
}

TEST_F(Conversion, AnUnreadableFileIsReportedAndLeavesNoSlot) {
    // The file starts like a bitmap but ends after five bytes, long before a complete header.
    const std::string bad = file("broken.bmp", {'B', 'M', 1, 2, 3});
    tk::Image img(2, 1, kKey);
    img.at(1, 0) = kInk;
    const std::string good = bmp("good.bmp", img);
    make(bad);
    EXPECT_EQ(make(good), pakilo::kFirstPictureSlot);
    const auto messages = hl_->messages();
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It pins the bare file name and the line break, and leaves the reason after them open.
    EXPECT_EQ(messages[0].rfind("画像を読み込めません: broken.bmp\n", 0), 0u) << messages[0];
    EXPECT_EQ(elements(), (std::vector<int16_t>{0, pakilo::kFirstPictureSlot}));
    EXPECT_EQ(rgn_test::RectsOf(pakilo::Regions().store.PictureRGNData[0]),
              (std::vector<tk::Rect>{{1, 0, 2, 1}}));
}

// Whatever the surface's colour, so that every backend traces the same outline.
TEST_F(Conversion, TransparentGifPixelsTakeTheButtonFaceNotTheSurfacesColour) {
    hl_->menuColor = tk::rgb(12, 34, 56);  // before the holder loads and takes its background
    const tk::Pixel menu = tk::kTransparentKey;
    const std::string gif = tk::FromNativePath(std::filesystem::path(PAKILO_TEST_DATA) /
                                               "pictures" / "transparent.gif");
    EXPECT_EQ(make(gif), pakilo::kFirstPictureSlot);
    const tk::Image& shown = holder().pPicture(pakilo::kFirstPictureSlot).picture()->image;
    // Rows: transparent, red, transparent, blue / red, transparent, white, transparent.
    EXPECT_EQ(shown.at(0, 0), menu);
    EXPECT_EQ(shown.at(1, 1), menu);
    EXPECT_EQ(shown.at(1, 0), tk::rgb(255, 0, 0));
    // Pixels filled with kTransparentKey count as holes. The red and blue pixels of row 0 and the
    // red and white ones of row 1 each stand alone, giving four rectangles of one pixel.
    EXPECT_EQ(rgn_test::RectsOf(pakilo::Regions().store.PictureRGNData[0]),
              (std::vector<tk::Rect>{{1, 0, 2, 1}, {3, 0, 4, 1}, {0, 1, 1, 2}, {2, 1, 3, 2}}));
}

}  // namespace
