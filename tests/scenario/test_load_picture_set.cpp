// Picture sets through the whole program: slots in name order with the progress captions,
// pictures that cannot be stored, and closing the mascot with the about box open.
#include "app/about_box.h"
#include "app/progress_window.h"
#include "region/picture_holder.h"
#include "region/region_store.h"
#include "region/window_helpers.h"
#include "tests/support/program_fixture.h"

namespace {

class RegionLoading : public testsupport::ProgramTest {
  protected:
    // The progress window's caption at every yield while the set loads, without repeats.
    std::vector<std::string> captionsWhileLoading() {
        std::vector<std::string> seen;
        desktop().onYield = [this, &seen] {
            if (!app().isLoaded<pakilo::Form3>()) return;
            const std::string c = tk::Ref<pakilo::Form3>().Label1.caption();
            if (seen.empty() || seen.back() != c) seen.push_back(c);
        };
        start();
        desktop().onYield = nullptr;
        return seen;
    }
    std::vector<int16_t> elements() {
        return tk::Ref<pakilo::frm_RGN_Picture>().pPicture.indices();
    }
};

TEST_F(RegionLoading, TwelvePicturesTakeSlots1000To1011InNameOrder) {
    // Written out of order, letter case mixed; picture k of the name order is 10 + k wide.
    const std::vector<std::string> names = {"a00.bmp", "A01.BMP", "a02.bmp", "a03.gif.bmp",
                                            "b04.bmp", "B05.bmp", "b06.BMP", "c07.bmp",
                                            "c08.bmp", "C09.bmp", "d10.bmp", "d11.bmp"};
    for (size_t i = names.size(); i-- > 0;) {
        writeFigure("pic\\" + names[i], 10 + static_cast<int32_t>(i), 8);
    }
    writeFigure("pic\\notes.txt");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "PICLOAD=1"});
    const std::vector<std::string> captions = captionsWhileLoading();
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i)
        expected.push_back("画像読み込み中（" + std::to_string(i) + "/12）");
    EXPECT_EQ(captions, expected);
    std::vector<int16_t> slots = {0};
    for (int16_t s = pakilo::kFirstPictureSlot; s <= pakilo::kFirstPictureSlot + 11; ++s)
        slots.push_back(s);
    EXPECT_EQ(elements(), slots);
    for (int16_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(
            tk::Ref<pakilo::frm_RGN_Picture>().pPicture(pakilo::kFirstPictureSlot + k).width(),
            15.0f * (10 + k));
        EXPECT_EQ(pakilo::RecordOfSlot(pakilo::kFirstPictureSlot + k)->nCount(), 1u);
    }
    EXPECT_FALSE(app().isLoaded<pakilo::Form3>());  // gone when the set is in
}

TEST_F(RegionLoading, OnePictureCountsOneOfOne) {
    writeFigure("pic\\only.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "PICLOAD=1"});
    EXPECT_EQ(captionsWhileLoading(), std::vector<std::string>{"画像読み込み中（1/1）"});
    EXPECT_EQ(elements(), (std::vector<int16_t>{0, pakilo::kFirstPictureSlot}));
}

TEST_F(RegionLoading, ADitheredPictureIsReportedOnceAndTheSetGoesOn) {
    writeFigure("pic\\a.bmp", 10, 8);
    tk::Image dither(90, 90, tk::rgb(0, 0, 0));
    for (int y = 0; y < 90; ++y)
        for (int x = y % 2; x < 90; x += 2) dither.at(x, y) = tk::rgb(255, 255, 255);
    writePicture("pic\\b.bmp", dither);
    writeFigure("pic\\c.bmp", 12, 8);
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    EXPECT_FALSE(ended());
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{"次の1枚の画像は使えません。\n"
                                                             "・b.bmp: 画像サイズが大きすぎます。\n"
                                                             "表示できる画像は2枚です。"});
    // The picture after it takes the next slot, so the frames have no gap.
    EXPECT_EQ(elements(),
              (std::vector<int16_t>{0, pakilo::kFirstPictureSlot, pakilo::kFirstPictureSlot + 1}));
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture(pakilo::kFirstPictureSlot + 1).width(),
              12 * 15);
    desktop().advance(500 * 4);
    EXPECT_FALSE(ended());
    EXPECT_TRUE(form1().FrameIndex == 0 || form1().FrameIndex == 1);
}

TEST_F(RegionLoading, ClosingTheMascotWithTheAboutBoxOpenEndsAtTheMenuForm) {
    writeFigure("pic\\a.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    desktop().queuePopupChoice("バージョン情報");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    ASSERT_TRUE(app().isLoaded<pakilo::frm_Version>());
    app().dispatch([] { pakilo::UnloadOtherForms("Form1"); });
    // The menu form was loaded before the about box: the walk ends the program there.
    EXPECT_TRUE(ended());
    EXPECT_TRUE(app().isLoaded<pakilo::Form1>());
    EXPECT_FALSE(app().isLoaded<pakilo::frm_RGN_Picture>());
}

}  // namespace
