// The window and screen helpers on the headless desktop, at 96 and at 120 dots per inch.
#include "app/about_box.h"
#include "app/program.h"
#include "region/window_helpers.h"
#include "tests/unit/region_fixture.h"

namespace {

// Puts windows on the headless desktop in pixels and checks what the helpers report about the
// foreground window, in twips or as text. A window just added is the foreground one, so most tests
// add a window and ask at once. The scale in tppX and tppY decides each conversion. A second
// fixture further down adds the program state that the about box needs and checks which forms are
// unloaded.
class WindowHelpers : public rgn_test::RgnTest {};

TEST_F(WindowHelpers, EdgesAndConversionsFollowTheTwipsPerPixel) {
    struct Case {
        // An inch is 1440 twips, so 96 dots per inch give 15 twips per pixel and 120 give 12.
        float tpp;
        tk::Rect window;
        int32_t left, top;
        std::string right, bottom;  // selectors 3 and 4, as text
        int32_t tenX, minusFiveY, workArea;
    };
    // Right and bottom are edges, not sizes: 600 * 15 = 9000. The windows at -8 overhang the
    // screen, and their negative edges must come through unclamped: -8 * 15 = -120.
    const std::vector<Case> cases = {
        {15, {100, 50, 600, 400}, 1500, 750, "9000", "6000", 150, -75, 760 * 15},
        {15, {-8, -8, 1288, 768}, -120, -120, "19320", "11520", 150, -75, 760 * 15},
        {12, {100, 50, 600, 400}, 1200, 600, "7200", "4800", 120, -60, 760 * 12},
        {12, {-8, -8, 1288, 768}, -96, -96, "15456", "9216", 120, -60, 760 * 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tpp << " " << c.window.left);
        // The framework has already called SetUp once, so tear down first. Each case then starts
        // on a desktop without the previous window, and the last SetUp is paired with the
        // framework's own TearDown.
        TearDown();
        SetUp();
        hl_->tppX = hl_->tppY = c.tpp;
        hl_->addWindow("editor", c.window);
        EXPECT_EQ(pakilo::GetActiveWindowLeft(), c.left);
        EXPECT_EQ(pakilo::GetActiveWindowTop(), c.top);
        EXPECT_EQ(pakilo::GetActiveWindowInfo(1), std::to_string(c.left));
        EXPECT_EQ(pakilo::GetActiveWindowInfo(3), c.right);
        EXPECT_EQ(pakilo::GetActiveWindowInfo(4), c.bottom);
        // A selector outside the known ones gives empty text, unlike the "0" of an edge when there
        // is no window.
        EXPECT_EQ(pakilo::GetActiveWindowInfo(5), "");
        EXPECT_EQ(pakilo::GetActiveWindowInfo(-1), "");
        EXPECT_EQ(pakilo::PixelsToTwipsX(10), c.tenX);
        EXPECT_EQ(pakilo::PixelsToTwipsY(-5), c.minusFiveY);
        EXPECT_EQ(pakilo::GetWorkAreaHeight(), c.workArea);
    }
}

TEST_F(WindowHelpers, TitlesComeBackAsA128ByteAnsiBufferHoldsThem) {
    // The limit counts bytes of code page 932, but these strings are UTF-8, where each of the kana
    // takes three bytes. The expected half-width title is therefore cut at 127 * 3.
    std::string seventyWide;
    std::string sixtyThreeWide;
    for (int i = 0; i < 70; ++i) seventyWide += "あ";
    for (int i = 0; i < 63; ++i) sixtyThreeWide += "あ";
    std::string halfWidth;  // one byte each in code page 932
    for (int i = 0; i < 130; ++i) halfWidth += "ｱ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"メモ帳 - 無題", "メモ帳 - 無題"},
        {"", ""},
        {seventyWide, sixtyThreeWide},  // 126 bytes: the 64th character would need 128
        {halfWidth, halfWidth.substr(0, 127 * 3)},
        {std::string(200, 'x'), std::string(127, 'x')},
    };
    const tk::WindowHandle w = hl_->addWindow("", {10, 10, 20, 20});
    for (const auto& [title, expected] : cases) {
        SCOPED_TRACE(title);
        hl_->setWindowTitle(w, title);
        EXPECT_EQ(pakilo::GetActiveWindowTitle(), expected);
    }
}

TEST_F(WindowHelpers, NoForegroundWindowGivesAnEmptyTitleAndZeroEdges) {
    const tk::WindowHandle w = hl_->addWindow("editor", {100, 50, 600, 400});
    hl_->setForeground(0);
    EXPECT_EQ(pakilo::GetActiveWindowTitle(), "");
    EXPECT_EQ(pakilo::GetActiveWindowLeft(), 0);
    EXPECT_EQ(pakilo::GetActiveWindowTop(), 0);
    // A window that went away between the calls is the same as none.
    hl_->setForeground(w);
    hl_->removeWindow(w);
    EXPECT_EQ(pakilo::GetActiveWindowTitle(), "");
    EXPECT_EQ(pakilo::GetActiveWindowInfo(2), "0");
}

TEST_F(WindowHelpers, TopMostKeepsPositionAndSizeAndShowsTheForm) {
    form().move(300, 450, 600, 900);
    pakilo::SetTopMost(form());
    EXPECT_TRUE(hl_->isTopMost(form()));
    EXPECT_TRUE(hl_->isShownOnDesktop(form()));
    // The form is moved in twips but the desktop keeps pixels. At 15 twips per pixel it stands at
    // (20, 30) and is 40 by 60, which gives the edges 60 and 90.
    EXPECT_EQ(hl_->rectOf(form()), (tk::Rect{20, 30, 60, 90}));
}

}  // namespace

namespace {

// The about box is a form of the program: it keeps its state in the program's.
class UnloadOthers : public rgn_test::RgnTest {
  protected:
    void SetUp() override {
        RgnTest::SetUp();
        pakilo::NewProgramState();
    }
    // The reverse order of SetUp: the state must outlast the base class's TearDown, because the
    // about box still keeps its own state in it.
    void TearDown() override {
        RgnTest::TearDown();
        pakilo::ReleaseProgramState();
    }
};

TEST_F(UnloadOthers, UnloadsTheAboutBoxAndTheHolderButNotTheNamedForm) {
    // Referring to a form loads it. Without these three lines the checks for unloaded forms would
    // pass with nothing done.
    form();
    holder();
    (void)tk::Ref<pakilo::frm_Version>();
    run([] { pakilo::UnloadOtherForms("Form1"); });
    EXPECT_FALSE(app_->ended());
    EXPECT_TRUE(app_->isLoaded<rgn_test::ShapedForm>());
    EXPECT_FALSE(app_->isLoaded<pakilo::frm_Version>());
    EXPECT_FALSE(app_->isLoaded<pakilo::frm_RGN_Picture>());
    // Names are compared exactly: "form1" is another name.
    run([] { pakilo::UnloadOtherForms("form1"); });
    EXPECT_FALSE(app_->isLoaded<rgn_test::ShapedForm>());
}

}  // namespace
