// The region store: the built-in shape, the slot bookkeeping of the picture elements.
#include "region/region_display.h"
#include "region/region_store.h"
#include "tests/unit/region_fixture.h"
#include "toolkit/gdi_region.h"

namespace {

// Shows, stores and clears pictures through the region module, then reads back the raw records in
// Regions().store. Element 0 of the holder is the built-in picture. Stored pictures take elements
// from 1000 up, and the one in element 1000 has its outline in PictureRGNData[0]. make() fills the
// next free element, while ClearRGNPictures removes the elements but leaves their records as they
// were, so elements and records are checked separately.
class RegionStore : public rgn_test::RgnTest {};

TEST_F(RegionStore, BuiltInShapeIsWrittenOnTheFirstDisplayWhateverItShows) {
    EXPECT_TRUE(rgn_test::AllZero(pakilo::Regions().store.BuiltInRGNData));
    for (const auto& r : pakilo::Regions().store.PictureRGNData) ASSERT_TRUE(rgn_test::AllZero(r));
    EXPECT_EQ(pakilo::Regions().RGNDataInitFlag, 0);

    show(pakilo::kFirstPictureSlot);  // no picture loaded: the built-in shape is what is shown
    const pakilo::RegionRecord& b = pakilo::Regions().store.BuiltInRGNData;
    EXPECT_EQ(pakilo::Regions().RGNDataInitFlag, -1);
    // The record is laid out like the platform's RGNDATA: a header of 32 bytes, then 16 bytes for
    // each rectangle. 116 * 16 = 1856, so nRgnSize leaves the header out. Type 1 is
    // RDH_RECTANGLES.
    EXPECT_EQ(b.dwSize(), 32u);
    EXPECT_EQ(b.iType(), 1u);
    EXPECT_EQ(b.nCount(), 116u);
    EXPECT_EQ(b.nRgnSize(), 1856u);
    EXPECT_EQ((tk::Rect{b.bound(0), b.bound(1), b.bound(2), b.bound(3)}), (tk::Rect{1, 1, 32, 31}));
    const std::vector<tk::Rect> rects = rgn_test::RectsOf(b);
    ASSERT_EQ(rects.size(), 116u);
    // Rectangles are ordered by top, then by left, and their right and bottom are exclusive: {6,
    // 1, 9, 2} is columns 6 to 8 of row 1.
    EXPECT_EQ(rects[0], (tk::Rect{6, 1, 9, 2}));
    EXPECT_EQ(rects[1], (tk::Rect{19, 1, 21, 2}));
    EXPECT_EQ(rects[2], (tk::Rect{5, 2, 8, 3}));
    EXPECT_EQ(rects.back(), (tk::Rect{2, 30, 4, 31}));
    // Already the banded form the platform reports, and the bound is the rectangles' own.
    std::string why;
    EXPECT_TRUE(tk::Region::isBanded(rects, &why)) << why;
    EXPECT_EQ(tk::Region::unionOf(rects).bound(), (tk::Rect{1, 1, 32, 31}));
    // The picture records are not touched; filling again gives the same bytes.
    for (const auto& r : pakilo::Regions().store.PictureRGNData) ASSERT_TRUE(rgn_test::AllZero(r));
    const auto before = b.bytes;
    pakilo::InitRGNData();
    EXPECT_EQ(b.bytes, before);
}

TEST_F(RegionStore, NextIndexIsTheFirstFreeElementFrom1000) {
    struct Case {
        std::vector<int16_t> loaded;  // besides element 0
        int32_t next;
    };
    constexpr int16_t first = pakilo::kFirstPictureSlot;
    const std::vector<Case> cases = {
        {{}, first},
        {{first, first + 1, first + 2, first + 3, first + 4}, first + 5},
        {{first, first + 2}, first + 1},
        {{first + 1}, first},     // the gap is at the first slot itself
        {{5, first}, first + 1},  // elements below the first slot do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.loaded));
        auto& pictures = holder().pPicture;
        for (int16_t e : c.loaded) pictures.load(e);
        EXPECT_EQ(pakilo::NextRGNIndex(), c.next);
        // The cases share one holder, so an element left loaded would shift the next case's
        // answer. The check above is an EXPECT, so this runs even after a mismatch.
        for (int16_t e : c.loaded) pictures.unload(e);
    }
}

TEST_F(RegionStore, FiveStoredPicturesLeave1005Next) {
    tk::Image img(3, 2, rgn_test::kKey);
    img.at(1, 1) = rgn_test::kInk;
    const std::string path = bmp("a.bmp", img);
    // The same file each time: five stores take five elements, so a path that is already stored is
    // not shared.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(make(path), pakilo::kFirstPictureSlot + i);
    EXPECT_EQ(pakilo::NextRGNIndex(), pakilo::kFirstPictureSlot + 5);
}

TEST_F(RegionStore, ClearKeepsElementZeroAndTheRecords) {
    tk::Image img(4, 3, rgn_test::kKey);
    img.at(2, 1) = rgn_test::kInk;
    const std::string path = bmp("a.bmp", img);
    make(path);
    make(path);
    const auto record0 = pakilo::Regions().store.PictureRGNData[0].bytes;
    const auto record1 = pakilo::Regions().store.PictureRGNData[1].bytes;
    const tk::Picture builtIn = holder().pPicture(0).picture();

    pakilo::ClearRGNPictures();
    EXPECT_EQ(elements(), std::vector<int16_t>{0});
    EXPECT_EQ(holder().pPicture(0).picture(), builtIn);
    EXPECT_EQ(pakilo::NextRGNIndex(), pakilo::kFirstPictureSlot);
    EXPECT_EQ(pakilo::Regions().store.PictureRGNData[0].bytes, record0);
    EXPECT_EQ(pakilo::Regions().store.PictureRGNData[1].bytes, record1);
    // The one ink pixel at (2, 1) becomes {2, 1, 3, 2}. This shows that the kept record is a real
    // outline and not just unchanged zeros.
    EXPECT_EQ(rgn_test::RectsOf(pakilo::Regions().store.PictureRGNData[0]),
              (std::vector<tk::Rect>{{2, 1, 3, 2}}));
}

TEST_F(RegionStore, LoadingAnExistingElementChangesNothing) {
    tk::Image img(2, 2, rgn_test::kKey);
    img.at(1, 1) = rgn_test::kInk;
    make(bmp("a.bmp", img));
    const tk::Picture p = holder().pPicture(pakilo::kFirstPictureSlot).picture();
    pakilo::LoadRGNPicture(pakilo::kFirstPictureSlot);
    EXPECT_EQ(elements(), (std::vector<int16_t>{0, pakilo::kFirstPictureSlot}));
    EXPECT_EQ(holder().pPicture(pakilo::kFirstPictureSlot).picture(), p);
}

}  // namespace
