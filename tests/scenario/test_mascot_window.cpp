// The running mascot: perching, the animation patterns, the menu and the about box.
#include <map>

#include "app/about_box.h"
#include "app/load_picture_set.h"
#include "app/popup_menu.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/program_fixture.h"

using pakilo::Program;

namespace {

// Runs the whole program on a simulated desktop and checks where the mascot stands, which frame it
// shows and what its menu and dialogs do. A test writes pictures and INI files, calls start(),
// then moves the clock or sends mouse input and reads back the form, the desktop's records or the
// files. The files have to be there before start(), which reads them. makeSet writes TIME=100 and
// tick() steps 100 ms, so for its sets one tick() is one timer tick. Form sizes and positions are
// in twips, 15 to a pixel; desktop rectangles are in pixels.
class Mascot : public testsupport::ProgramTest {
  protected:
    // A program folder with `frames` pictures of different sizes in \pic\ and a folder INI.
    void makeSet(int frames, const std::string& patn, int zurex = 0, int zurey = 0,
                 const std::string& folder = "pic") {
        // Frame i measures (10 + i) x (20 + i) pixels, so the window's size tells which picture is
        // shown.
        for (int i = 0; i < frames; ++i) {
            writeFigure(folder + "\\" + std::to_string(i) + ".bmp", 10 + i, 20 + i);
        }
        // PATN has to be in this INI: without it the program ignores the folder INI, and with it
        // the TIME=100 that tick() relies on.
        writeIni(folder + "\\PAKILO.ini",
                 {"[DATA]", "PATN=" + patn, "TIME=100", "ZUREX=" + std::to_string(zurex),
                  "ZUREY=" + std::to_string(zurey)});
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\" + folder + "\\", "LOCK=0"});
    }
    // n must not be negative, because the cast would turn it into a huge unsigned count. A set
    // left at the default TIME of 500 needs tick(5) for one timer tick.
    void tick(int n = 1) { desktop().advance(100ull * static_cast<uint64_t>(n)); }
    // Frames shown by the next n ticks.
    std::vector<int32_t> frames(int n) {
        // The index is read after each tick, so the first entry is the result of the first tick
        // and not the frame shown at start.
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) {
            tick();
            out.push_back(form1().FrameIndex);
        }
        return out;
    }
};

// Left is 100 * 15 = 1500 plus 10 * 15 = 150 for ZUREX. Top is 50 * 15 = 750, less the mascot's
// height of 300, less 75 for ZUREY = -5. In pixels that is (110, 25).
TEST_F(Mascot, PerchesOnTheActiveWindowsCornerWithTheOffsets) {
    makeSet(1, "0", 10, -5);
    desktop().addWindow("editor", {100, 50, 600, 400});
    start();
    tick(2);
    pakilo::Form1& f = form1();
    // The frame is 10 x 20 pixels; the mascot's bottom rests on the window's top edge.
    EXPECT_EQ(f.width(), 150);
    EXPECT_EQ(f.height(), 300);
    EXPECT_EQ(f.left(), 1500 + 150);
    EXPECT_EQ(f.top(), 750 - 300 - 75);
    const tk::Rect r = desktop().rectOf(f);
    EXPECT_EQ(r, (tk::Rect{110, 25, 120, 45}));
}

// A window edge at exactly 0, left or top, sends the mascot to the floor at the left of the
// screen. An edge at -8 does not: the mascot then perches on that corner, partly outside the
// screen.
TEST_F(Mascot, WhereItStandsForEachKindOfForegroundWindow) {
    struct Case {
        std::string name;
        bool window;
        tk::Rect rect;
        float left, top;  // twips, for a 10 x 20 frame (150 x 300 twips), no offsets
    };
    // The floor is 760 pixels down, 11400 twips; a mascot 300 twips high standing on it has its
    // top at 11100.
    const float floor = 760 * 15;
    const std::vector<Case> cases = {
        {"maximised at (-8, -8)", true, {-8, -8, 1288, 768}, -120, -120 - 300},
        {"left edge 0, top not", true, {0, 50, 300, 300}, 0, floor - 300},
        {"top edge 0, left not", true, {40, 0, 300, 300}, 0, floor - 300},
        {"no foreground window", false, {}, 0, floor - 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp and TearDown once per test, so a loop over cases calls them
        // itself to give each case a new fixture. The order matters: the fixture that is already
        // up has to go first.
        TearDown();
        SetUp();
        makeSet(1, "0");
        if (c.window) desktop().addWindow("w", c.rect);
        start();
        if (!c.window) desktop().setForeground(0);
        tick(2);
        EXPECT_EQ(form1().left(), c.left);
        EXPECT_EQ(form1().top(), c.top);
    }
}

TEST_F(Mascot, DoesNotMoveWhileItIsTheActiveWindowButKeepsAnimating) {
    makeSet(3, "0");
    desktop().addWindow("editor", {100, 50, 600, 400});
    start();
    tick(2);
    const float left = form1().left();
    const float top = form1().top();
    // The left click makes the mascot itself the foreground window, which is the state under test;
    // the position saved above is the one it must keep.
    desktop().mouseDown(form1(), tk::MouseButton::Left);
    EXPECT_EQ(desktop().foreground(), form1().hWnd());
    const int32_t before = form1().FrameIndex;
    tick();
    EXPECT_EQ(form1().left(), left);
    EXPECT_EQ(form1().top(), top);
    EXPECT_NE(form1().FrameIndex, before);
    EXPECT_TRUE(desktop().recordsOf("popup").empty());  // a left click opens no menu
}

// The index starts at 0 and each tick adds one, so the first tick already shows frame 1. After
// frame 2, the last of three, it wraps to 0.
TEST_F(Mascot, UniformPatternRunsThroughTheFramesFromTheFirstTick) {
    makeSet(3, "0");
    start();
    EXPECT_EQ(frames(5), (std::vector<int32_t>{1, 2, 0, 1, 2}));
    // Each tick shows its frame: 12 x 22 pixels for frame 2.
    EXPECT_EQ(form1().width(), 12 * 15);
    EXPECT_EQ(form1().height(), 22 * 15);
}

// With one picture an advance leads back to index 0, under the uniform pattern as well as the
// random one.
TEST_F(Mascot, OnePictureShowsSlot1000AtEveryTick) {
    for (const char* patn : {"0", "1"}) {
        SCOPED_TRACE(patn);
        TearDown();
        SetUp();
        makeSet(1, patn);
        start();
        for (int32_t f : frames(20)) EXPECT_EQ(f, 0);
    }
}

// One tick in five gives about 1000 advances in 5000 ticks. The standard deviation is about 28, so
// the limits of 850 and 1150 lie more than five deviations away and a chance failure is very rare.
TEST_F(Mascot, RandomPatternAdvancesOnAboutOneTickInFive) {
    makeSet(4, "1");
    start();
    int advances = 0;
    int32_t last = 0;
    for (int32_t f : frames(5000)) {
        // With four frames a step to the next one changes the index, so counting changes counts
        // the advances.
        if (f != last) ++advances;
        last = f;
    }
    EXPECT_GT(advances, 850);
    EXPECT_LT(advances, 1150);
}

// The limits of 60 and 140 are centred on 100 in 3000 ticks, about one blink in 30.
TEST_F(Mascot, BlinkPatternShowsFrameOneForSingleTicksOnly) {
    makeSet(4, "2");
    start();
    std::map<int32_t, int> seen;
    int32_t last = 0;
    for (int32_t f : frames(3000)) {
        ++seen[f];
        // Frame 1 must be followed by frame 0 on the very next tick, so two ticks of it in a row
        // fail here.
        if (last == 1) {
            EXPECT_EQ(f, 0);
        }
        last = f;
    }
    // The size is checked before seen[1] is read, because operator[] on a map adds a missing key
    // and would hide a blink that never came.
    EXPECT_EQ(seen.size(), 2u);  // frames 2 and 3 never
    EXPECT_GT(seen[1], 60);
    EXPECT_LT(seen[1], 140);
}

// PATN is kept as a fraction: 1.5 must not be rounded to the random pattern 1 or the blink pattern
// 2. Three pictures are there, so a change of frame would be possible.
TEST_F(Mascot, OtherPatternValuesNeverChangeTheFrame) {
    for (const char* patn : {"1.5", "3", "-1"}) {
        SCOPED_TRACE(patn);
        TearDown();
        SetUp();
        makeSet(3, patn);
        start();
        for (int32_t f : frames(50)) EXPECT_EQ(f, 0);
    }
}

// The blink still sets FrameIndex to 1, although the set only fills slot 1000. The window then
// keeps the size of that one picture, and no message appears.
TEST_F(Mascot, BlinkOnAOnePictureSetShowsFrameZeroForTheMissingFrame) {
    makeSet(1, "2");
    start();
    bool sawOne = false;
    // Blinks come at random, so the loop runs up to 300 ticks to meet one and stops early if the
    // program ends.
    for (int i = 0; i < 300 && !ended(); ++i) {
        tick();
        if (form1().FrameIndex == 1) {
            sawOne = true;
            EXPECT_EQ(form1().width(), 10 * 15);  // slot 1000's picture
        }
    }
    EXPECT_TRUE(sawOne);
    EXPECT_FALSE(ended());
    EXPECT_TRUE(desktop().messages().empty());
}

// Four ticks bring the five-picture set to index 4. The small set has slots 1000 and 1001 only, so
// that index is out of range until the next tick sets it to 0. Wrapping by the new count would
// give 5 % 2 = 1 instead.
TEST_F(Mascot, AReloadIntoASmallerSetBringsTheFrameBackToZero) {
    makeSet(5, "0");
    for (int i = 0; i < 2; ++i) writeFigure("small\\" + std::to_string(i) + ".bmp", 30, 30);
    start();
    tick(4);
    EXPECT_EQ(form1().FrameIndex, 4);
    loadPictureSet(programFolder() + "\\small\\");
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), pakilo::kFirstPictureSlot + 1);
    EXPECT_EQ(form1().FrameIndex, 4);  // the reload does not touch it
    tick();
    EXPECT_EQ(form1().FrameIndex, 0);
    EXPECT_EQ(form1().width(), 30 * 15);
    // A folder without pictures is refused and changes nothing.
    std::filesystem::create_directories(path("none"));
    loadPictureSet(programFolder() + "\\none\\");
    // The list holds this one message, so the earlier load of the small set raised none.
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{"表示する画像がありません"});
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), pakilo::kFirstPictureSlot + 1);
}

// With LOCK=1 the menu loses 設定 and the separator after it. A record's text joins the offered
// items with "|" and shows a separator as "-".
TEST_F(Mascot, TheMenuOffersWhatTheLockAllows) {
    makeSet(1, "0");
    start();
    desktop().queuePopupChoice("");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "LOCK=1"});
    TearDown();
    SetUp();
    makeSet(1, "0");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "LOCK=1"});
    start();
    // Queuing an item that is not offered shows that the lock removes the way to the dialog: Form2
    // stays unloaded and ActiveDialog stays 0.
    desktop().queuePopupChoice("設定");  // not offered: nothing opens
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    const auto popups = desktop().recordsOf("popup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text, "バージョン情報|-|終了");
    EXPECT_FALSE(app().isLoaded<pakilo::Form2>());
    EXPECT_EQ(pakilo::Program().ActiveDialog, 0);
}

// ActiveDialog is 2 while the about box is open and 0 when no dialog is. As long as it is open, a
// right click raises the box and the number of popup records stays at 1.
TEST_F(Mascot, TheMenuOpensTheDialogsAndAClickThenBringsThemToTheFront) {
    makeSet(1, "0");
    start();
    desktop().queuePopupChoice("バージョン情報");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    // The load is asserted before Ref is used, because Ref can also be called for a form that is
    // not loaded and would not show that the menu opened it.
    ASSERT_TRUE(app().isLoaded<pakilo::frm_Version>());
    pakilo::frm_Version& about = tk::Ref<pakilo::frm_Version>();
    EXPECT_EQ(pakilo::Program().ActiveDialog, 2);
    EXPECT_EQ(desktop().foreground(), about.hWnd());
    const auto popups = desktop().recordsOf("popup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text, "設定|-|バージョン情報|-|終了");
    // While a dialog is open a click brings it forward and opens no menu.
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    EXPECT_EQ(desktop().recordsOf("popup").size(), 1u);
    EXPECT_EQ(desktop().foreground(), about.hWnd());
    // The mascot perches on the about box while it is active.
    tick(2);
    const tk::Rect r = desktop().rectOf(about);
    EXPECT_EQ(desktop().rectOf(form1()).left, r.left);
    EXPECT_EQ(desktop().rectOf(form1()).bottom, r.top);
}

// The inner height follows the VERINF label: the text in the second row makes the box 270 twips,
// or 18 pixels, taller than in the first.
TEST_F(Mascot, TheAboutBoxEndsBelowItsLastLabel) {
    const std::pair<const char*, float> cases[] = {{"", 1185}, {"made for you", 1455}};
    for (const auto& [verinf, inner] : cases) {
        SCOPED_TRACE(verinf);
        TearDown();
        SetUp();
        makeSet(1, "0");
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", std::string("VERINF=") + verinf});
        start();
        desktop().queuePopupChoice("バージョン情報");
        desktop().mouseDown(form1(), tk::MouseButton::Right);
        pakilo::frm_Version& about = tk::Ref<pakilo::frm_Version>();
        EXPECT_EQ(about.scaleHeight(), inner);
        EXPECT_EQ(about.Label4.caption(), verinf);
        EXPECT_EQ(about.Label3.caption(), "PAKILO");
        EXPECT_EQ(about.Label2(1).caption(), "Version 2.0.0");
    }
}

// Closing by the window's close button and by Command1 must have the same effects: the form is
// unloaded, ActiveDialog returns to 0 and the same keys are sent.
TEST_F(Mascot, ClosingTheAboutBoxSendsAltTabWhicheverWayItCloses) {
    for (const bool byCloseButton : {true, false}) {
        SCOPED_TRACE(byCloseButton);
        TearDown();
        SetUp();
        makeSet(1, "0");
        const tk::WindowHandle editor = desktop().addWindow("editor", {100, 50, 600, 400});
        start();
        desktop().queuePopupChoice("バージョン情報");
        desktop().mouseDown(form1(), tk::MouseButton::Right);
        // Records from opening the box are dropped here, so the key list below holds only what
        // closing it sent.
        desktop().clearRecords();
        pakilo::frm_Version& about = tk::Ref<pakilo::frm_Version>();
        if (byCloseButton) {
            desktop().close(about);
        } else {
            desktop().click(about.Command1);
        }
        EXPECT_FALSE(app().isLoaded<pakilo::frm_Version>());
        EXPECT_EQ(pakilo::Program().ActiveDialog, 0);
        std::vector<std::string> keys;
        for (const auto& r : desktop().recordsOf("key")) keys.push_back(r.text + " " + r.detail);
        // 18 is the key code of Alt and 9 that of Tab. Alt has to be down before Tab and up after
        // it, or the system would not see the combination.
        EXPECT_EQ(keys, (std::vector<std::string>{"18 down", "9 down", "9 up", "18 up"}));
        // Alt+Tab hands the desktop back to a window other than the closed box.
        EXPECT_NE(desktop().foreground(), 0u);
        (void)editor;
    }
}

TEST_F(Mascot, ACancelledMenuDoesNothing) {
    makeSet(1, "0");
    start();
    desktop().queuePopupChoice("");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    EXPECT_EQ(pakilo::Program().ActiveDialog, 0);
    EXPECT_FALSE(app().isLoaded<pakilo::frm_Version>());
    EXPECT_FALSE(app().isLoaded<pakilo::Form2>());
    EXPECT_FALSE(ended());
}

// The INI is compared as a whole before and after, so even a rewritten or reordered key would
// show.
TEST_F(Mascot, ExitFromTheMenuEndsAtOnceAndSavesNothing) {
    makeSet(1, "0");
    start();
    const std::string before = readFile("PAKILO.ini");
    desktop().queuePopupChoice("終了");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    EXPECT_TRUE(ended());
    // The timer's own count is taken after the end; ten more steps of 100 ms must leave it
    // unchanged.
    const uint64_t ticks = desktop().ticks(form1().Timer1);
    tick(10);
    EXPECT_EQ(desktop().ticks(form1().Timer1), ticks);
    EXPECT_EQ(readFile("PAKILO.ini"), before);
}

TEST_F(Mascot, ClosingTheMascotFromOutsideEndsWhenTheWalkReachesTheMenuForm) {
    makeSet(1, "0");
    start();
    desktop().queuePopupChoice("設定");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    ASSERT_TRUE(app().isLoaded<pakilo::Form2>());
    pakilo::Form2& dialog = tk::Ref<pakilo::Form2>();
    // makeSet wrote ZUREX=0, so this edit would appear as ZUREX=7 in the folder INI if closing
    // saved the dialog.
    desktop().type(dialog.Text2(0), "7", 1);
    desktop().close(form1());
    EXPECT_TRUE(ended());
    // The menu form was loaded before the dialog: the program ends there, and the dialog's
    // unconfirmed edit is not saved.
    EXPECT_EQ(readFile("pic\\PAKILO.ini").find("ZUREX=7"), std::string::npos);
}

// An unlocked start does not load the menu form, so this covers closing with no menu form loaded
// beforehand. The program must still end, with no form left open.
TEST_F(Mascot, ClosingTheMascotFromOutsideEndsAlsoBeforeTheMenuWasEverOpened) {
    makeSet(1, "0");
    start();
    ASSERT_FALSE(app().isLoaded<pakilo::frmMenu>());
    desktop().close(form1());
    EXPECT_TRUE(ended());
    EXPECT_TRUE(app().forms().empty());
}

// Rectangles exclude their right and bottom edges. Rows 10 to 29 are alike and form one rectangle,
// row 30 is split in two around the hole at x = 20, and rows 31 to 49 form the last one.
TEST_F(Mascot, AFrameOf40By60PixelsSizesAndCutsTheWindow) {
    tk::Image img(40, 60, tk::rgb(255, 0, 255));
    for (int y = 10; y < 50; ++y)
        for (int x = 5; x < 35; ++x) img.at(x, y) = tk::rgb(0, 128, 0);
    img.at(20, 30) = tk::rgb(255, 0, 255);  // a hole of exactly the key colour
    writePicture("pic\\a.bmp", img);
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    tick(5);  // TIME 500 by default
    pakilo::Form1& f = form1();
    EXPECT_EQ(f.width(), 600);
    EXPECT_EQ(f.height(), 900);
    const std::vector<tk::Rect> expected = {
        {5, 10, 35, 30}, {5, 30, 20, 31}, {21, 30, 35, 31}, {5, 31, 35, 50}};
    EXPECT_EQ(desktop().shapeOf(f), expected);
    // Inside the outline the picture, outside it the cleared background.
    EXPECT_EQ(f.image().pixel(6, 11), tk::rgb(0, 128, 0));
    EXPECT_EQ(f.image().pixel(0, 0), f.backColor());
    EXPECT_EQ(f.image().pixel(20, 30), f.backColor());
}

TEST_F(Mascot, AReloadOfPicturesWithTheSameOutlineShowsTheNewPixels) {
    tk::Image red(10, 10, tk::rgb(255, 0, 255));
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) red.at(x, y) = tk::rgb(200, 0, 0);
    tk::Image green = red;
    // Only the figure's colour is changed, so both pictures have the same outline. A redraw
    // decided by the outline alone would leave the red pixels on the mascot.
    for (tk::Pixel& p : green.pixels) {
        if (p == tk::rgb(200, 0, 0)) p = tk::rgb(0, 200, 0);
    }
    writePicture("a\\0.bmp", red);
    writePicture("b\\0.bmp", green);
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\a\\"});
    start();
    desktop().advance(1000);
    EXPECT_EQ(form1().image().pixel(4, 4), tk::rgb(200, 0, 0));
    loadPictureSet(programFolder() + "\\b\\");
    desktop().advance(1000);
    EXPECT_EQ(form1().image().pixel(4, 4), tk::rgb(0, 200, 0));
}

// With one picture and a window that stays put, the ticks after the first two have nothing to
// change. The counters must stand still over 20 of them, so a tick compares before it sets shape
// or image.
TEST_F(Mascot, AnUnchangedFrameIsNotReshapedAgain) {
    makeSet(1, "0");
    desktop().addWindow("editor", {100, 50, 600, 400});
    start();
    tick(2);
    const uint64_t shapes = desktop().shapeUpdates(form1());
    const uint64_t images = desktop().imageUpdates(form1());
    tick(20);
    EXPECT_EQ(desktop().shapeUpdates(form1()), shapes);
    EXPECT_EQ(desktop().imageUpdates(form1()), images);
}

}  // namespace
