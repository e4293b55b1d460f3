// The Win32 backend's forms: windows, placement in twips, outlines, the presented image,
// mouse and close events, timers, and the desktop queries.
#include <string>

#include "tests/contract/win32_support.h"

namespace win32_test {
namespace {

using tk::Rect;

struct Mascot : tk::Form {
    Mascot() : tk::Form("Mascot") {
        setBorderStyle(tk::BorderStyle::None);
        setShowInTaskbar(false);
        setCaption("Mascot");
        QueryUnload = [this](bool& cancel, tk::UnloadMode mode) {
            ++queries;
            lastMode = mode;
            cancel = refuseClose;
        };
        MouseDown = [this](tk::MouseButton b, int32_t, float x, float y) {
            ++downs;
            button = b;
            downX = x;
            downY = y;
        };
    }
    int queries = 0;
    bool refuseClose = false;
    tk::UnloadMode lastMode = tk::UnloadMode::Code;
    int downs = 0;
    tk::MouseButton button = tk::MouseButton::Left;
    float downX = -1, downY = -1;
    tk::Timer Timer1{*this, "Timer1"};
};

using FormTest = Win32Fixture;

TEST_F(FormTest, BorderlessFormIsAToolWindowPlacedInTwips) {
    Mascot& m = app().ref<Mascot>();
    HWND h = tk::win32::Win32Backend::hwndOf(m);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetWindowLongW(h, GWL_STYLE) & WS_POPUP, 0);
    EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    // A twip is 1/1440 inch, so at 96 dots an inch a pixel is 15 twips and the move below asks for
    // 1500, 750, 600, 900. Reading the factor keeps the test independent of the screen's scaling.
    const float tx = backend().twipsPerPixelX();
    const float ty = backend().twipsPerPixelY();
    m.move(100 * tx, 50 * ty, 40 * tx, 60 * ty);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(h, &r));
    // Rect holds edges, not a size: 100 + 40 gives the right edge 140 and 50 + 60 the bottom edge
    // 110.
    EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{100, 50, 140, 110}));
    EXPECT_EQ(m.hWnd(), static_cast<tk::WindowHandle>(reinterpret_cast<uintptr_t>(h)));
}

TEST_F(FormTest, PersistentImageIsPaintedWithTheBackColourBeyondIt) {
    Mascot& m = app().ref<Mascot>();
    const float tx = backend().twipsPerPixelX();
    const float ty = backend().twipsPerPixelY();
    m.setBackColor(tk::rgb(0, 0, 255));
    m.setAutoRedraw(true);
    m.move(20 * tx, 20 * ty, 16 * tx, 8 * ty);
    // GetPixel below reads from the window itself, so an ordinary window lying over the form could
    // spoil the colours.
    m.setTopMost();
    tk::Image img(4, 4, tk::rgb(255, 0, 0));
    m.cls();
    // The 4 by 4 picture starts at pixel 2, 2 and covers pixels 2 to 5 each way, so 3, 3 is red
    // and 10, 3 lies beside it on the blue.
    m.paintPicture(tk::MakePicture(img), 2 * tx, 2 * ty);
    HWND h = tk::win32::Win32Backend::hwndOf(m);
    backend().presentAll();
    UpdateWindow(h);
    HDC dc = GetDC(h);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 3), RGB(0, 0, 255));
    ReleaseDC(h, dc);
}

TEST_F(FormTest, MouseButtonsArriveInTwipsRelativeToTheForm) {
    Mascot& m = app().ref<Mascot>();
    HWND h = tk::win32::Win32Backend::hwndOf(m);
    // x is packed in the low word and y in the high word. The window belongs to this thread, so
    // SendMessageW returns after the window procedure has run and the counters can be read at
    // once.
    SendMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 5));
    EXPECT_EQ(m.downs, 1);
    EXPECT_EQ(m.button, tk::MouseButton::Right);
    EXPECT_FLOAT_EQ(m.downX, 10 * backend().twipsPerPixelX());
    EXPECT_FLOAT_EQ(m.downY, 5 * backend().twipsPerPixelY());
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    EXPECT_EQ(m.button, tk::MouseButton::Left);
}

TEST_F(FormTest, CloseAsksTheModelWhichMayRefuse) {
    Mascot& m = app().ref<Mascot>();
    HWND h = tk::win32::Win32Backend::hwndOf(m);
    m.refuseClose = true;
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(m.queries, 1);
    EXPECT_EQ(m.lastMode, tk::UnloadMode::User);
    EXPECT_TRUE(IsWindow(h));
    m.refuseClose = false;
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(app().isLoaded<Mascot>());
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(FormTest, TimersTickThroughTheLoopOnlyWhileEnabled) {
    Mascot& m = app().ref<Mascot>();
    int ticks = 0;
    m.Timer1.Tick = [&] { ++ticks; };
    m.Timer1.setInterval(20);
    m.Timer1.setTimerEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 2; }));
    m.Timer1.setTimerEnabled(false);
    const int seen = ticks;
    // Five intervals of 20 ms: a timer still running would have a tick waiting when pump runs.
    Sleep(100);
    pump();
    EXPECT_EQ(ticks, seen);
    // Interval 0 gives no ticks even when enabled.
    m.Timer1.setInterval(0);
    m.Timer1.setTimerEnabled(true);
    Sleep(100);
    pump();
    EXPECT_EQ(ticks, seen);
}

// Set after load, the kind of window reaches the window's styles.
TEST_F(FormTest, AWindowKindSetAfterLoadReachesTheStyles) {
    struct Boxed : tk::Form {
        Boxed() : tk::Form("Boxed") { setCaption("Boxed"); }
    };
    Boxed& b = app().ref<Boxed>();
    HWND h = tk::win32::Win32Backend::hwndOf(b);
    // Without this starting point the check after setBorderStyle would also pass for a window that
    // never had a caption.
    ASSERT_NE(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, 0);
    b.setBorderStyle(tk::BorderStyle::None);
    EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, 0);
    b.setShowInTaskbar(false);
    EXPECT_NE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(FormTest, SetTopMostMakesATopmostWindow) {
    Mascot& m = app().ref<Mascot>();
    m.setTopMost();
    EXPECT_NE(GetWindowLongW(tk::win32::Win32Backend::hwndOf(m), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(FormTest, ProgramFolderAndExecutableName) {
    const std::string folder = backend().programFolder();
    ASSERT_FALSE(folder.empty());
    // Only a drive's root, three characters long, may keep its closing backslash.
    EXPECT_TRUE(folder.back() != '\\' || folder.size() == 3);
    EXPECT_EQ(backend().exeBaseName(), "win32_contract_tests");
    EXPECT_EQ(backend().executablePath(), folder + "\\win32_contract_tests.exe");
    EXPECT_FLOAT_EQ(
        backend().twipsPerPixelX() * static_cast<float>(GetDeviceCaps(GetDC(nullptr), LOGPIXELSX)),
        1440.0f);
}

TEST(Win32Text, CaretUnitsAndCharactersAgree) {
    const std::wstring w = tk::win32::Widen(
        "a日\xF0\x9F\x98\x80"
        "b");  // a, 日, an emoji, b
    // UTF-16 takes two units for the emoji and one for each other character: a is unit 0, 日 unit
    // 1, the emoji units 2 and 3, b unit 4.
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(tk::win32::CharsInUnits(w, 0), 0);
    EXPECT_EQ(tk::win32::CharsInUnits(w, 2), 2);
    EXPECT_EQ(tk::win32::CharsInUnits(w, 4), 3);
    EXPECT_EQ(tk::win32::CharsInUnits(w, 5), 4);
    EXPECT_EQ(tk::win32::UnitsOfChars(w, 3), 4u);
    EXPECT_EQ(tk::win32::UnitsOfChars(w, 9), 5u);
    EXPECT_EQ(tk::win32::Narrow(w),
              "a日\xF0\x9F\x98\x80"
              "b");
}

}  // namespace
}  // namespace win32_test
