// The GDI stand-ins: region data bytes as the platform writes them, and what the
// platform accepts when building a region from polygons or from region data.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "test_region_support.h"
#include "toolkit/gdi_region.h"

namespace {

using region_test::coverage;
using region_test::picture;
using region_test::regionData;
using region_test::scanPicture;
using tk::Point;
using tk::Rect;
using tk::Region;

// Writes the lowest byte first whatever the byte order of the host: 0x10000001 becomes 01 00 00
// 10. The four bytes from the offset on must exist, as nothing is checked.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getU32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    // The byte is widened to uint32_t before the shift. Left as uint8_t it would be promoted to
    // int, and a high byte of 0x80 or more would be shifted into the sign bit.
    for (int i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
    return v;
}

// A record as the program stores it: the header the platform writes (bound included),
// then rects.
std::vector<uint8_t> record(const std::vector<Rect>& rects, uint32_t dwSize = 32,
                            uint32_t iType = 1) {
    // 32 bytes of header and 16 for each rectangle, so two rectangles take 64. The dwSize argument
    // only fills its field and does not change this layout, which lets a test write a header that
    // disagrees with the bytes.
    std::vector<uint8_t> bytes(32 + rects.size() * 16, 0);
    putU32(bytes, 0, dwSize);
    putU32(bytes, 4, iType);
    putU32(bytes, 8, static_cast<uint32_t>(rects.size()));
    putU32(bytes, 12, static_cast<uint32_t>(rects.size() * 16));
    // With no rectangles the bound stays at the zeros of the fill; front() would be undefined on
    // an empty list.
    if (!rects.empty()) {
        // The bound grows from the first rectangle, not from zeros, which would wrongly pull the
        // origin into the bound of a figure that lies away from it.
        Rect b = rects.front();
        for (const Rect& r : rects) {
            b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                 std::max(b.bottom, r.bottom)};
        }
        const int32_t fields[] = {b.left, b.top, b.right, b.bottom};
        for (size_t i = 0; i < 4; ++i) putU32(bytes, 16 + 4 * i, static_cast<uint32_t>(fields[i]));
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        putU32(bytes, 32 + 16 * i, static_cast<uint32_t>(rects[i].left));
        putU32(bytes, 36 + 16 * i, static_cast<uint32_t>(rects[i].top));
        putU32(bytes, 40 + 16 * i, static_cast<uint32_t>(rects[i].right));
        putU32(bytes, 44 + 16 * i, static_cast<uint32_t>(rects[i].bottom));
    }
    return bytes;
}

// The whole path from picture to region: the scan turns the pixels into polygons, and the winding
// fill turns these into bands. An empty optional means that the polygons were refused, not that
// the picture has no figure.
std::optional<Region> fromPicture(const tk::Image& image) {
    const auto polygons = scanPicture(image);
    return tk::CreatePolyPolygonRgn(polygons.points, polygons.counts, tk::WINDING);
}

// In the rows '.' is the key colour and '#' another one. Each picture has '.' as its top left
// pixel.
struct PictureCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Rect> rects;
    Rect bound;
};

// A picture of one colour still gives a region, only one without rectangles, so the check for a
// result holds for it too. In the picture with the hole, row "##.#" becomes the two spans 0 to 2
// and 3 to 4, in a band of its own between the full rows.
TEST(PictureRegion, RecordsHoldTheBandedRectanglesOfThePicture) {
    const PictureCase cases[] = {
        {"3x1 key, other, other", {".##"}, {{1, 0, 3, 1}}, {1, 0, 3, 1}},
        {"4x1 key, other, key, other", {".#.#"}, {{1, 0, 2, 1}, {3, 0, 4, 1}}, {1, 0, 4, 1}},
        {"2x3 rows share a taller rectangle",
         {".#", "##", "##"},
         {{1, 0, 2, 1}, {0, 1, 2, 3}},
         {0, 0, 2, 3}},
        {"one colour", {"...", "..."}, {}, {0, 0, 0, 0}},
        {"1x1", {"."}, {}, {0, 0, 0, 0}},
        {"hole inside the figure",
         {".###", "##.#", "####"},
         {{1, 0, 4, 1}, {0, 1, 2, 2}, {3, 1, 4, 2}, {0, 2, 4, 3}},
         {0, 0, 4, 3}},
        {"empty row splits equal rows",
         {".#", "..", ".#"},
         {{1, 0, 2, 1}, {1, 2, 2, 3}},
         {1, 0, 2, 3}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = fromPicture(picture(c.rows));
        ASSERT_TRUE(region);
        EXPECT_BANDED(*region);
        const auto bytes = regionData(*region);
        ASSERT_EQ(bytes.size(), 32 + 16 * c.rects.size());
        EXPECT_EQ(getU32(bytes, 0), 32u);
        EXPECT_EQ(getU32(bytes, 4), 1u);
        EXPECT_EQ(getU32(bytes, 8), c.rects.size());
        EXPECT_EQ(getU32(bytes, 12), 16 * c.rects.size());
        // Comparing all bytes also covers the stored bound and the rectangles, which the four
        // field checks above leave out.
        EXPECT_EQ(bytes, record(c.rects));
        EXPECT_EQ(region->bound(), c.bound);
        // The stored record rebuilds the same region.
        const auto rebuilt = tk::ExtCreateRegion(static_cast<uint32_t>(bytes.size()), bytes.data());
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(*rebuilt, *region);
    }
}

// Pixel (0, 0) sets the key colour. Pixel 2 equals it and drops out, while pixel 1 stays although
// only its blue differs, by one.
TEST(PictureRegion, KeyColourIsComparedExactly) {
    tk::Image image(3, 1, tk::rgb(200, 100, 50));
    image.at(1, 0) = tk::rgb(200, 100, 51);  // one unit off in blue: opaque
    const auto region = fromPicture(image);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->rects(), (std::vector<Rect>{{1, 0, 2, 1}}));
}

// Two independent ways to the same region check each other: the direct scan of the pixels, and the
// polygons filled by winding.
TEST(PictureRegion, BlockScanGivesTheSameRegionAsThePolygons) {
    // Long stretches of one colour cross the scan's 16-pixel blocks in every way.
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        // Widths of 1 to 70 give rows shorter than one block, rows of whole blocks and rows with a
        // rest after up to four blocks.
        const auto w = static_cast<int32_t>(1 + rng() % 70);
        const auto h = static_cast<int32_t>(1 + rng() % 6);
        tk::Image image(w, h, tk::rgb(255, 0, 255));
        for (int32_t y = 0; y < h; ++y) {
            bool opaque = false;
            for (int32_t x = 0; x < w; ++x) {
                // Odd rounds change colour at about one pixel in 3, even rounds at one in 20, so
                // both short runs and runs longer than a block occur.
                if (rng() % (round % 2 ? 3 : 20) == 0) opaque = !opaque;
                if (opaque) image.at(x, y) = tk::rgb(0, 0, 0);
            }
        }
        // The key is whatever colour pixel (0, 0) ended up with. If the very first draw flips,
        // that is black, and the other colour forms the figure.
        const Region scanned = tk::regionOfPicture(image, image.at(0, 0));
        EXPECT_BANDED(scanned);
        const auto polygons = fromPicture(image);
        ASSERT_TRUE(polygons);
        ASSERT_EQ(scanned, *polygons) << "round " << round;
    }
}

// Having no rectangles is not a failure: the size asked for is that of the header alone, with a
// count and a bound of zero. A result of 0 is kept for a buffer that is too small.
TEST(GetRegionData, EmptyRegionIsAHeaderOfThirtyTwoBytes) {
    const Region empty;
    EXPECT_EQ(tk::GetRegionData(empty, 0, nullptr), 32u);
    EXPECT_EQ(regionData(empty), record({}));
}

// One rectangle needs 32 + 16 = 48 bytes. With 47 the call must return 0 and leave every 0xAB in
// place, not even writing the header that would fit.
TEST(GetRegionData, TooSmallBufferGetsNothingWritten) {
    const Region r = tk::CreateRectRgn(0, 0, 10, 10);
    std::vector<uint8_t> buffer(48, 0xAB);
    EXPECT_EQ(tk::GetRegionData(r, 1000, nullptr), 48u);  // no buffer: size is ignored
    EXPECT_EQ(tk::GetRegionData(r, 47, buffer.data()), 0u);
    EXPECT_EQ(tk::GetRegionData(r, 0, buffer.data()), 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(48, 0xAB));
    std::vector<uint8_t> larger(64, 0xAB);
    // The result is the number of bytes used, 48, not the 64 offered, and the 16 bytes behind the
    // record keep their fill.
    EXPECT_EQ(tk::GetRegionData(r, 64, larger.data()), 48u);
    EXPECT_EQ(std::vector<uint8_t>(larger.begin(), larger.begin() + 48), record({{0, 0, 10, 10}}));
    EXPECT_EQ(std::vector<uint8_t>(larger.begin() + 48, larger.end()),
              std::vector<uint8_t>(16, 0xAB));
}

TEST(ExtCreateRegion, RefusesRecordsThePlatformRefuses) {
    const std::vector<uint8_t> zeros(32816, 0);
    EXPECT_FALSE(tk::ExtCreateRegion(32, zeros.data())) << "a record never written";
    EXPECT_FALSE(tk::ExtCreateRegion(32816, zeros.data())) << "a record never written";
    // Apart from dwSize this record is valid and complete, so the refusal can only come from that
    // field.
    auto small = record({{0, 0, 5, 5}}, 31);
    EXPECT_FALSE(tk::ExtCreateRegion(48, small.data())) << "dwSize below 32";
    auto ok = record({{0, 0, 5, 5}, {0, 6, 5, 7}});
    // The two rectangles end at byte 64, so a length of 63 cuts off just the last byte of the
    // second one. The length passed in decides, not the size of the vector.
    EXPECT_FALSE(tk::ExtCreateRegion(63, ok.data())) << "last rectangle past the bytes";
    EXPECT_FALSE(tk::ExtCreateRegion(31, ok.data())) << "no room for the header";
    EXPECT_FALSE(tk::ExtCreateRegion(64, nullptr));
    // 0x10000001 * 16 is 0x100000010, which is only 16 when cut to 32 bits. With the header that
    // makes 48 and would seem to fit into 64 bytes, so the size has to be worked out in a wider
    // type or the count limited first.
    putU32(ok, 8, 0x10000001u);  // a count whose byte size wraps in 32 bits
    EXPECT_FALSE(tk::ExtCreateRegion(64, ok.data()));
}

// Three header fields hold nonsense, yet the region is built from the count and the rectangles
// alone. Written out again, the record has type 1, size 16 and a bound worked out anew.
TEST(ExtCreateRegion, IgnoresTypeSizeAndBoundFieldsAsThePlatformDoes) {
    auto bytes = record({{0, 0, 5, 5}}, 32, 7);
    putU32(bytes, 12, 12345);       // nRgnSize
    putU32(bytes, 16, 0x7FFFFFFF);  // rcBound.left
    const auto r = tk::ExtCreateRegion(static_cast<uint32_t>(bytes.size()), bytes.data());
    ASSERT_TRUE(r);
    EXPECT_EQ(regionData(*r), record({{0, 0, 5, 5}}));
}

TEST(ExtCreateRegion, ReadsRectanglesRightAfterTheFixedHeader) {
    // A larger dwSize does not move the rectangles: they start at byte 32.
    auto bytes = record({{2, 2, 4, 4}}, 40);
    // The record is 48 bytes long. Starting at byte 40 instead would take the right and bottom of
    // the rectangle for its left and top and then run past the end.
    const auto r = tk::ExtCreateRegion(static_cast<uint32_t>(bytes.size()), bytes.data());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rects(), (std::vector<Rect>{{2, 2, 4, 4}}));
}

// {8, 8, 2, 2} is turned round to {2, 2, 8, 8}, unlike in Region::unionOf, where an inverted
// rectangle is empty. {3, 3, 3, 9} and {7, 1, 9, 1} have no area and vanish. Rows 2 to 5 then join
// 0 to 5 with 2 to 8 into 0 to 8, and below row 5 only 2 to 8 is left.
TEST(ExtCreateRegion, BandsRectanglesInAnyOrderOrOrientation) {
    const auto bytes = record(
        {{0, 0, 5, 5}, {8, 8, 2, 2}, {10, 0, 12, 1}, {-5, -5, -1, -1}, {3, 3, 3, 9}, {7, 1, 9, 1}});
    const auto r = tk::ExtCreateRegion(static_cast<uint32_t>(bytes.size()), bytes.data());
    ASSERT_TRUE(r);
    EXPECT_BANDED(*r);
    // What the platform answers for the same record.
    const std::vector<Rect> expected{{-5, -5, -1, -1}, {0, 0, 5, 1}, {10, 0, 12, 1},
                                     {0, 1, 5, 2},     {0, 2, 8, 5}, {2, 5, 8, 8}};
    EXPECT_EQ(r->rects(), expected);
    EXPECT_EQ(r->bound(), (Rect{-5, -5, 12, 8}));
}

// No round expects a certain verdict. The call must come through any bytes, and whatever it
// accepts must be banded, since later steps rely on that form.
TEST(ExtCreateRegion, SurvivesArbitraryBytes) {
    std::mt19937 rng(11);
    std::vector<uint8_t> bytes(600);
    for (int round = 0; round < 2000; ++round) {
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        // Small counts are the interesting ones; others must simply be refused.
        if (round % 2 == 0) putU32(bytes, 8, static_cast<uint32_t>(rng() % 40));
        if (round % 3 == 0) putU32(bytes, 0, 32);
        // The length is below the size of the buffer, so a call that keeps to it never reads
        // outside the vector.
        const auto count = static_cast<uint32_t>(rng() % bytes.size());
        const auto r = tk::ExtCreateRegion(count, bytes.data());
        if (r) EXPECT_BANDED(*r);
    }
}

// The points of all polygons lie in one list, and counts says how many of them, in turn, belong to
// each polygon.
struct PolygonCase {
    const char* name;
    std::vector<Point> points;
    std::vector<int32_t> counts;
    int fillMode;
    std::vector<Rect> rects;
};

// A polygon adds 1 or -1 to the pixels inside it, by the sense its corners go round. In the first
// case the overlap from 2 to 4 gets 1 - 1 = 0 and is a hole; in the second it gets 2 and is
// filled. The third has the same points as the second, but the alternate mode fills only odd
// numbers, so 2 is a hole again.
TEST(CreatePolyPolygonRgn, FillsRectanglesByTheirWinding) {
    // Expected rectangles are those the platform reports for the same polygons.
    const PolygonCase cases[] = {
        {"opposite senses cancel where they overlap (winding)",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {2, 6}, {6, 6}, {6, 2}},
         {4, 4},
         tk::WINDING,
         {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
        {"same sense joins (winding)",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}},
         {4, 4},
         tk::WINDING,
         {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
        {"overlap is a hole (alternate)",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}},
         {4, 4},
         tk::ALTERNATE,
         {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
        {"identical, opposite senses",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {0, 4}, {4, 4}, {4, 0}},
         {4, 4},
         tk::WINDING,
         {}},
        {"other start corners",
         {{4, 4}, {0, 4}, {0, 0}, {4, 0}, {10, 0}, {10, 1}, {12, 1}, {12, 0}},
         {4, 4},
         tk::WINDING,
         {{0, 0, 4, 1}, {10, 0, 12, 1}, {0, 1, 4, 4}}},
        {"no polygons", {}, {}, tk::WINDING, {}},
        {"zero width and zero height",
         {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {3, 0}, {3, 0}, {0, 0}},
         {4, 4},
         tk::WINDING,
         {}},
        {"rows of equal spans merge",
         {{0, 0},
          {1, 0},
          {1, 1},
          {0, 1},
          {2, 0},
          {3, 0},
          {3, 1},
          {2, 1},
          {0, 1},
          {1, 1},
          {1, 2},
          {0, 2},
          {2, 1},
          {3, 1},
          {3, 2},
          {2, 2}},
         {4, 4, 4, 4},
         tk::WINDING,
         {{0, 0, 1, 2}, {2, 0, 3, 2}}},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = tk::CreatePolyPolygonRgn(c.points, c.counts, c.fillMode);
        // Also holds for no polygons and for polygons without area: they give an empty region, not
        // a refusal.
        ASSERT_TRUE(r);
        EXPECT_BANDED(*r);
        EXPECT_EQ(r->rects(), c.rects);
    }
}

TEST(CreatePolyPolygonRgn, RefusesShapesAndModesItDoesNotSupport) {
    const std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<int32_t> four{4};
    EXPECT_FALSE(tk::CreatePolyPolygonRgn(square, four, 0));
    EXPECT_FALSE(tk::CreatePolyPolygonRgn(square, four, 3));
    // A count of 3 is refused even though the points would suffice: each polygon must have four
    // corners.
    EXPECT_FALSE(tk::CreatePolyPolygonRgn(square, std::vector<int32_t>{3}, tk::WINDING));
    EXPECT_FALSE(tk::CreatePolyPolygonRgn(square, std::vector<int32_t>{4, 4}, tk::WINDING))
        << "counts beyond the points";
    // These are the corners of the square in another order. The edge from (4, 0) to (0, 4) is a
    // diagonal, so looking at the set of corners is not enough; the edges have to be followed.
    const std::vector<Point> crossed{{0, 0}, {4, 0}, {0, 4}, {4, 4}};
    EXPECT_FALSE(tk::CreatePolyPolygonRgn(crossed, four, tk::WINDING));
    // The first edge drops from y 0 to y 1, so it is not level and the shape is no rectangle.
    const std::vector<Point> slanted{{0, 0}, {4, 1}, {4, 4}, {0, 4}};
    EXPECT_FALSE(tk::CreatePolyPolygonRgn(slanted, four, tk::WINDING));
}

// Winding number of pixel (x, y) over rectangle polygons, counted the slow way.
int windingAt(const std::vector<Point>& pts, int32_t x, int32_t y) {
    int w = 0;
    for (size_t i = 0; i < pts.size(); i += 4) {
        // Points i and i + 2 are opposite corners whatever corner the polygon starts at and
        // whichever way it goes, so they give its box. This holds only for rectangles of four
        // points each.
        const int32_t l = std::min(pts[i].x, pts[i + 2].x), r = std::max(pts[i].x, pts[i + 2].x);
        const int32_t t = std::min(pts[i].y, pts[i + 2].y), b = std::max(pts[i].y, pts[i + 2].y);
        if (x < l || x >= r || y < t || y >= b) continue;
        // Shoelace sign tells the sense the corners go round.
        int64_t area = 0;
        for (size_t k = 0; k < 4; ++k) {
            const Point& p = pts[i + k];
            const Point& q = pts[i + (k + 1) % 4];
            // Adds up to twice the signed area: 32 for a 4 x 4 square with corners (0, 0), (4, 0),
            // (4, 4), (0, 4), and -32 the other way round. The products are taken in 64 bits so
            // that they do not overflow.
            area += int64_t{p.x} * q.y - int64_t{q.x} * p.y;
        }
        // The area is not 0 here: a polygon without width or height holds no pixel and was skipped
        // above.
        w += area > 0 ? 1 : -1;
    }
    return w;
}

TEST(CreatePolyPolygonRgn, MatchesPixelByPixelWindingOnRandomRectangles) {
    std::mt19937 rng(3);
    constexpr int32_t kSize = 10;
    std::uniform_int_distribution<int32_t> coord(0, kSize);
    for (int round = 0; round < 400; ++round) {
        std::vector<Point> pts;
        std::vector<int32_t> counts;
        const int n = 1 + round % 7;
        for (int i = 0; i < n; ++i) {
            const int32_t l = coord(rng), t = coord(rng), r = coord(rng), b = coord(rng);
            std::vector<Point> corners{{l, t}, {r, t}, {r, b}, {l, b}};
            // Reversing the corners flips the sense; rotating them changes only the starting
            // corner. As l may also exceed r, or t exceed b, the sense varies even without the
            // reversal.
            if (rng() % 2) std::reverse(corners.begin(), corners.end());
            std::rotate(corners.begin(), corners.begin() + rng() % 4, corners.end());
            pts.insert(pts.end(), corners.begin(), corners.end());
            counts.push_back(4);
        }
        const int mode = round % 2 ? tk::WINDING : tk::ALTERNATE;
        const auto region = tk::CreatePolyPolygonRgn(pts, counts, mode);
        ASSERT_TRUE(region);
        EXPECT_BANDED(*region);
        const auto cells = coverage(*region, kSize);
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) {
                const int w = windingAt(pts, x, y);
                // The number can be negative, and -1 % 2 is -1 in C++, so the test is for "not 0"
                // and not for 1. Each covering rectangle adds 1 or -1, so an odd number means that
                // an odd count of them covers the pixel.
                const bool inside = mode == tk::WINDING ? w != 0 : (w % 2) != 0;
                ASSERT_EQ(cells[static_cast<size_t>(y * kSize + x)], inside)
                    << "round " << round << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(CreateRectRgn, TakesCornersInEitherOrder) {
    EXPECT_EQ(tk::CreateRectRgn(5, 5, 1, 1).rects(), (std::vector<Rect>{{1, 1, 5, 5}}));
    EXPECT_TRUE(tk::CreateRectRgn(0, 0, 0, 0).empty());
    EXPECT_TRUE(tk::CreateRectRgn(1, 1, 1, 5).empty());
    // Without width the corners are forgotten: the bound is all zeros, not {1, 1, 1, 5}.
    EXPECT_EQ(tk::CreateRectRgn(1, 1, 1, 5).bound(), (Rect{0, 0, 0, 0}));
    // This width is 4294967295, more than int32_t holds, so code that subtracts the edges in 32
    // bits would go wrong here.
    const Region huge = tk::CreateRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_BANDED(huge);
    EXPECT_EQ(huge.bound(), (Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
}

// The gap between the two outlines must survive both steps: 10 to 20 becomes 5 to 15, and the two
// rectangles stay apart in one band.
TEST(CombineOr, UnitesWindowOutlinesThenOffsets) {
    // The platform's answer for these two outlines, united then moved by (-5, -7).
    Region r = tk::CombineOr(tk::CreateRectRgn(0, 0, 10, 10), tk::CreateRectRgn(20, 0, 30, 10));
    tk::OffsetRgn(r, -5, -7);
    EXPECT_BANDED(r);
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{-5, -7, 5, 3}, {15, -7, 25, 3}}));
    EXPECT_EQ(tk::CombineOr(Region{}, Region{}), Region{});
    // OffsetRgn changed r in place, so this is the moved region; uniting it with an empty one must
    // not pull the origin into its bound.
    EXPECT_EQ(tk::CombineOr(r, Region{}), r);
}

}  // namespace
