// Applying a slot to a form: its size in twips, its window outline, its painted picture,
// and the two fatal failures.
#include "region/region_display.h"
#include "resources/resources.h"
#include "tests/unit/region_fixture.h"

namespace {

using rgn_test::kInk;
using rgn_test::kKey;

class Display : public rgn_test::RgnTest {
  protected:
    // A 40 x 60 figure: a block with a hole of the key colour.
    tk::Image figure() {
        tk::Image img(40, 60, kKey);
        for (int y = 10; y < 50; ++y)
            for (int x = 5; x < 35; ++x) img.at(x, y) = kInk;
        img.at(20, 30) = kKey;
        return img;
    }
    const std::vector<tk::Rect> figureRects = {
        {5, 10, 35, 30}, {5, 30, 20, 31}, {21, 30, 35, 31}, {5, 31, 35, 50}};
};

TEST_F(Display, APictureSizesCutsAndPaintsTheFormAtEitherDpi) {
    for (const float tpp : {15.0f, 12.0f}) {
        SCOPED_TRACE(tpp);
        TearDown();
        SetUp();
        hl_->tppX = hl_->tppY = tpp;
        make(bmp("a.bmp", figure()));
        show(pakilo::kFirstPictureSlot);
        EXPECT_EQ(form().width(), 40 * tpp);
        EXPECT_EQ(form().height(), 60 * tpp);
        EXPECT_EQ(hl_->shapeOf(form()), figureRects);
        EXPECT_EQ(form().image().pixel(6, 11), kInk);
        EXPECT_EQ(form().image().pixel(0, 0), form().backColor());
        EXPECT_EQ(form().image().pixel(20, 30), form().backColor());  // the hole is not painted
        EXPECT_TRUE(form().autoRedraw());
    }
}

TEST_F(Display, TheBuiltInSlotIs480TwipsSquareAndShowsThePictureThroughTheShape) {
    show(0);
    EXPECT_EQ(form().width(), 480);
    EXPECT_EQ(form().height(), 480);
    const std::vector<tk::Rect> shape = rgn_test::RectsOf(pakilo::Regions().store.BuiltInRGNData);
    EXPECT_EQ(hl_->shapeOf(form()), shape);
    const tk::Image& picture = BuiltInPicture();
    ASSERT_EQ(picture.width, 43);
    ASSERT_EQ(picture.height, 32);
    const tk::Region inside = tk::Region::unionOf(shape);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            bool in = false;
            for (const tk::Rect& r : inside.rects()) {
                in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            }
            ASSERT_EQ(form().image().pixel(x, y), in ? picture.at(x, y) : form().backColor())
                << x << "," << y;
        }
    }
}

TEST_F(Display, WithoutPaintTheFormIsSizedOutlinedAndCleared) {
    make(bmp("a.bmp", figure()));
    show(pakilo::kFirstPictureSlot);
    ASSERT_EQ(form().image().pixel(6, 11), kInk);
    form().setAutoRedraw(false);
    show(pakilo::kFirstPictureSlot, false);
    EXPECT_TRUE(form().autoRedraw());
    EXPECT_EQ(form().width(), 600);
    EXPECT_EQ(hl_->shapeOf(form()), figureRects);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(form().image().pixel(x, y), form().backColor());
}

// A window with an empty outline could not be clicked, and the mascot has no other way to
// its menu: such a frame shows the first frame, or the built-in shape when that is empty too.
TEST_F(Display, AnEmptyOutlineNeverLeavesTheWindowWithoutAShape) {
    make(bmp("flat.bmp", tk::Image(6, 6, kInk)));
    show(0);
    show(pakilo::kFirstPictureSlot);
    EXPECT_FALSE(app_->ended());
    EXPECT_TRUE(hl_->messages().empty());
    EXPECT_EQ(form().width(), 480);
    EXPECT_EQ(hl_->shapeOf(form()).size(), 116u);
    make(bmp("a.bmp", figure()));
    show(pakilo::kFirstPictureSlot);
    EXPECT_EQ(form().width(), 480);
    pakilo::ClearRGNPictures();
    make(bmp("a.bmp", figure()));
    make(bmp("flat.bmp", tk::Image(6, 6, kInk)));
    show(pakilo::kFirstPictureSlot + 1);
    EXPECT_EQ(hl_->shapeOf(form()), figureRects);
}

TEST_F(Display, AStaleRecordOfAnEarlierSetIsNeverShown) {
    tk::Image small(4, 4, kKey);
    small.at(1, 1) = kInk;
    for (int i = 0; i < 3; ++i) make(bmp("old" + std::to_string(i) + ".bmp", small));
    pakilo::ClearRGNPictures();
    make(bmp("new.bmp", figure()));
    ASSERT_FALSE(rgn_test::AllZero(pakilo::Regions().store.PictureRGNData[2]));  // stale
    // Frame 2 is beyond the new set: frame 0 is shown, not the old outline.
    show(pakilo::kFirstPictureSlot + 2);
    EXPECT_EQ(hl_->shapeOf(form()), figureRects);
    EXPECT_EQ(form().width(), 600);
    EXPECT_FALSE(app_->ended());
    // With no picture loaded at all, the built-in shape.
    pakilo::ClearRGNPictures();
    show(pakilo::kFirstPictureSlot + 2);
    EXPECT_EQ(form().width(), 480);
    EXPECT_EQ(hl_->shapeOf(form()).size(), 116u);
}

TEST_F(Display, ARefusedOutlineEndsTheProgram) {
    make(bmp("a.bmp", figure()));
    hl_->refuseShapes = true;
    bool returned = false;
    run([&] {
        pakilo::ShowRGNPicture(pakilo::kFirstPictureSlot, form(), true);
        returned = true;
    });
    EXPECT_FALSE(returned);
    EXPECT_TRUE(app_->ended());
    EXPECT_EQ(hl_->messages(),
              std::vector<std::string>{"It failed in plastic surgery of a window."});
    EXPECT_EQ(hl_->recordsOf("msgbox").at(0).detail, "PAKILO");
}

TEST_F(Display, ARecordThatHoldsNoRegionEndsTheProgram) {
    make(bmp("a.bmp", figure()));
    // Damage the stored record as nothing in the program does, to reach the check.
    pakilo::Regions().store.PictureRGNData[0].bytes.fill(0);
    pakilo::Regions().store.PictureRGNData[0].bytes[8] = 1;  // one rectangle, no header
    show(pakilo::kFirstPictureSlot);
    EXPECT_TRUE(app_->ended());
    EXPECT_EQ(hl_->messages(), std::vector<std::string>{"It failed in reading of region data."});
}

}  // namespace
