// The banded region itself: its invariant, the one-pass builder, unions and offsets.
#include <gtest/gtest.h>

#include <random>

#include "test_region_support.h"
#include "toolkit/region.h"

namespace {

using region_test::coverage;
using tk::Rect;
using tk::Region;
using tk::RegionBuilder;
using tk::Span;

// The rectangles go to isBanded as they stand, not through a builder, so a case can hold a list
// that breaks the form on purpose.
struct BandingCase {
    const char* name;
    std::vector<Rect> rects;
    bool banded;
};

// A banded list is sorted by band, top to bottom, then left to right. Rectangles of one band share
// top and bottom and keep a gap between them; bands never overlap; two bands that touch must
// differ in their spans, otherwise they have to be one. Each false case breaks one of these rules.
TEST(RegionInvariant, NamesEveryFaultOfTheBandedForm) {
    const BandingCase cases[] = {
        {"empty list", {}, true},
        {"one rectangle", {{0, 0, 2, 2}}, true},
        {"two bands with a gap", {{0, 0, 2, 1}, {0, 2, 2, 3}}, true},
        {"touching bands with different spans", {{1, 0, 2, 1}, {0, 1, 2, 3}}, true},
        {"band of two", {{0, 0, 1, 1}, {2, 0, 3, 1}}, true},
        {"empty rectangle", {{0, 0, 0, 1}}, false},
        {"inverted rectangle", {{3, 0, 1, 1}}, false},
        {"touching in a band", {{0, 0, 1, 1}, {1, 0, 2, 1}}, false},
        {"overlapping in a band", {{0, 0, 2, 1}, {1, 0, 3, 1}}, false},
        {"unsorted in a band", {{2, 0, 3, 1}, {0, 0, 1, 1}}, false},
        {"band with two bottoms", {{0, 0, 1, 1}, {2, 0, 3, 2}}, false},
        {"bands overlapping", {{0, 0, 1, 2}, {0, 1, 1, 3}}, false},
        {"bands out of order", {{0, 2, 1, 3}, {0, 0, 1, 1}}, false},
        {"equal touching bands unmerged", {{0, 0, 1, 1}, {0, 1, 1, 2}}, false},
        {"equal touching bands of two unmerged",
         {{0, 0, 1, 1}, {3, 0, 4, 1}, {0, 1, 1, 2}, {3, 1, 4, 2}},
         false},
        {"equal last bands unmerged", {{5, 0, 6, 1}, {0, 1, 1, 2}, {0, 2, 1, 3}}, false},
    };
    for (const BandingCase& c : cases) {
        std::string why;
        EXPECT_EQ(Region::isBanded(c.rects, &why), c.banded) << c.name;
        // The reason must be given exactly when the list is refused. The string is new for each
        // case, so text from an earlier fault cannot hide a missing one.
        EXPECT_EQ(why.empty(), c.banded) << c.name << ": " << why;
    }
}

// A row is one pixel high. Rows 0 and 1 have equal spans and become one band from 0 to 2; row 2
// lacks {5, 6} and starts a new band.
TEST(RegionBuilder, MergesEqualRowsAndKeepsDifferentOnes) {
    RegionBuilder b;
    const Span row[] = {{1, 3}, {5, 6}};
    const Span other[] = {{1, 3}};
    b.addRow(0, row);
    b.addRow(1, row);
    b.addRow(2, other);
    b.addRow(4, other);  // a gap above: not merged into row 2
    Region r = b.finish();
    EXPECT_BANDED(r);
    const std::vector<Rect> expected{{1, 0, 3, 2}, {5, 0, 6, 2}, {1, 2, 3, 3}, {1, 4, 3, 5}};
    EXPECT_EQ(r.rects(), expected);
    // The bound spans all bands: its right edge 6 comes from the first band, its bottom 5 from the
    // last.
    EXPECT_EQ(r.bound(), (Rect{1, 0, 6, 5}));
}

// Spans are half open, so {1, 2} and {2, 4} touch and {3, 5} overlaps them: together they give 1
// to 5. {0, 0} and {7, 7} cover nothing, and row 4, with only an empty span, must leave no band.
TEST(RegionBuilder, JoinsTouchingSpansAndSkipsEmptyOnes) {
    RegionBuilder b;
    const Span row[] = {{0, 0}, {1, 2}, {2, 4}, {3, 5}, {7, 7}};
    b.addRow(3, row);
    const Span none[] = {{4, 4}};
    b.addRow(4, none);
    Region r = b.finish();
    EXPECT_BANDED(r);
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{1, 3, 5, 4}}));
}

// Row 5 first gets 0 to 2 and 4 to 6, then 1 to 5 in a later call; the spans add up to 0 to 6
// instead of the later call replacing the earlier one.
TEST(RegionBuilder, OutOfOrderInputStillGivesTheUnion) {
    RegionBuilder b;
    const Span a[] = {{4, 6}, {0, 2}};  // unsorted spans
    const Span c[] = {{1, 5}};
    b.addRow(5, a);
    b.addRow(2, c);  // above the previous row
    b.addRow(5, c);  // the same row again
    Region r = b.finish();
    EXPECT_BANDED(r);
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{1, 2, 5, 3}, {0, 5, 6, 6}}));
}

// The second finish must return neither the row nor the bound of the first, so one builder can be
// used for several regions.
TEST(RegionBuilder, IsEmptyAgainAfterFinish) {
    RegionBuilder b;
    const Span row[] = {{0, 1}};
    b.addRow(0, row);
    EXPECT_FALSE(b.finish().empty());
    Region r = b.finish();
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.bound(), (Rect{0, 0, 0, 0}));
}

struct UnionCase {
    const char* name;
    std::vector<Rect> input;
    std::vector<Rect> expected;
};

// The expected lists are exact, order included. In the cross, the upright alone covers rows 0 and
// 2 and the bar widens row 1, hence three bands. An inverted rectangle such as {5, 5, 2, 2} counts
// as empty here; its corners are not swapped.
TEST(RegionUnion, GivesTheBandedFormOfAnyRectangles) {
    const UnionCase cases[] = {
        {"nothing", {}, {}},
        {"only empty rectangles", {{0, 0, 0, 5}, {1, 1, 4, 1}, {5, 5, 2, 2}}, {}},
        {"nested", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
        {"side by side touching", {{2, 0, 4, 2}, {0, 0, 2, 2}}, {{0, 0, 4, 2}}},
        {"stacked touching", {{0, 2, 3, 4}, {0, 0, 3, 2}}, {{0, 0, 3, 4}}},
        {"cross", {{0, 1, 3, 2}, {1, 0, 2, 3}}, {{1, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 2, 3}}},
        {"overlapping corners",
         {{0, 0, 2, 2}, {1, 1, 3, 3}},
         {{0, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 3, 3}}},
        {"negative coordinates",
         {{-5, -5, -1, -1}, {0, 0, 1, 1}},
         {{-5, -5, -1, -1}, {0, 0, 1, 1}}},
    };
    for (const UnionCase& c : cases) {
        Region r = Region::unionOf(c.input);
        EXPECT_BANDED(r);
        EXPECT_EQ(r.rects(), c.expected) << c.name;
    }
}

std::vector<Rect> randomRects(std::mt19937& rng, int count, int32_t size) {
    std::uniform_int_distribution<int32_t> coord(0, size);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        // Coordinates run up to size itself because right and bottom are exclusive. Equal draws
        // give an empty rectangle, which the union has to cope with.
        int32_t l = coord(rng), r = coord(rng), t = coord(rng), b = coord(rng);
        rects.push_back({std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    }
    return rects;
}

// The slow model to compare with: cell y * size + x is pixel (x, y), so with size 12 pixel (3, 2)
// is cell 27. Nothing is clipped: rectangles must lie within 0 to size.
std::vector<bool> paint(const std::vector<Rect>& rects, int32_t size) {
    std::vector<bool> cells(static_cast<size_t>(size * size), false);
    for (const Rect& r : rects) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x)
                cells[static_cast<size_t>(y * size + x)] = true;
        }
    }
    return cells;
}

TEST(RegionUnion, CoversExactlyThePixelsOfItsRectangles) {
    std::mt19937 rng(7);
    constexpr int32_t kSize = 12;
    for (int round = 0; round < 300; ++round) {
        // The first set has 1 to 9 rectangles, the second 0 to 4, so every fifth round unites with
        // an empty region.
        const auto a = randomRects(rng, 1 + round % 9, kSize);
        const auto b = randomRects(rng, round % 5, kSize);
        std::vector<Rect> both = a;
        both.insert(both.end(), b.begin(), b.end());
        const Region ra = Region::unionOf(a);
        const Region rb = Region::unionOf(b);
        const Region all = Region::unionOf(both);
        EXPECT_BANDED(ra);
        EXPECT_BANDED(all);
        EXPECT_EQ(coverage(all, kSize), paint(both, kSize)) << "round " << round;
        // Band-by-band union of two regions agrees with the union of all rectangles.
        const Region merged = Region::unionOf(ra, rb);
        EXPECT_BANDED(merged);
        // A set of pixels has just one banded form, so both routes, and both orders of the
        // arguments, must end in equal regions.
        EXPECT_EQ(merged, all) << "round " << round;
        EXPECT_EQ(Region::unionOf(rb, ra), all) << "round " << round;
    }
}

TEST(RegionOffset, MovesRectanglesAndBound) {
    Region r = Region::unionOf({{0, 0, 2, 1}, {1, 1, 3, 2}});
    r.offset(-3, 10);
    EXPECT_BANDED(r);
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{-3, 10, -1, 11}, {-2, 11, 0, 12}}));
    EXPECT_EQ(r.bound(), (Rect{-3, 10, 0, 12}));
}

// An empty region has the bound {0, 0, 0, 0} wherever it is moved; adding the offset blindly would
// give {5, 7, 5, 7}.
TEST(RegionOffset, EmptyRegionKeepsZeroBound) {
    Region r;
    r.offset(5, 7);
    EXPECT_BANDED(r);
    EXPECT_EQ(r.bound(), (Rect{0, 0, 0, 0}));
}

TEST(RegionOffset, WrapsAroundLikeThirtyTwoBitIntegers) {
    // The platform adds without a check; this pins that we do the same, without overflow.
    Region r = Region::unionOf({{0, 0, 10, 10}});
    // 2147483640 + 10 is 2147483650, which wraps to -2147483646. Right then lies below left, so
    // the result is not banded and only its numbers are compared.
    r.offset(2147483640, 2147483640);
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{2147483640, 2147483640, -2147483646, -2147483646}}));
}

}  // namespace
