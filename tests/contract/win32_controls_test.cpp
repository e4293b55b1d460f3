// The Win32 backend's controls: what the program sets reaches the child windows without
// raising the user's events, and what the user does reaches the model through tk::input.
#include <string>

#include "tests/contract/win32_support.h"

namespace win32_test {
namespace {

struct Dialog : tk::Form {
    Dialog() : tk::Form("Dialog") {
        setBorderStyle(tk::BorderStyle::FixedSingle);
        setCaption("Dialog");
        move(0, 0, 6000, 4000);
        Text1.move(120, 120, 2400, 300);
        Text1.Change = [this] {
            ++changes;
            caretAtChange = Text1.selStart();
        };
        Command1.setCaption("OK");
        Command1.move(120, 600, 1200, 400);
        Command1.Click = [this] { ++clicks; };
        Frame1.move(3000, 100, 2800, 2000);
        Option1.setCaption("一");
        Option1.move(100, 300, 2000, 300);
        Option2.setCaption("二");
        Option2.move(100, 700, 2000, 300);
        Check1.setCaption("check");
        Check1.move(120, 1200, 2000, 300);
        Combo1.move(120, 1700, 2400, 315);
        Combo1.Click = [this] { ++picks; };
        mpop.setVisible(false);
    }
    tk::TextBox Text1{*this, "Text1"};
    tk::CommandButton Command1{*this, "Command1"};
    tk::Frame Frame1{*this, "Frame1"};
    tk::OptionButton Option1{*this, "Option1", -1, &Frame1};
    tk::OptionButton Option2{*this, "Option2", -1, &Frame1};
    tk::CheckBox Check1{*this, "Check1"};
    tk::ComboBox Combo1{*this, "Combo1"};
    tk::Label Label1{*this, "Label1", -1, &Frame1};
    tk::Menu mpop{*this, "mpop", "mpop"};
    tk::Menu mA{*this, "mA", "設定", &mpop};
    tk::Menu sep{*this, "sep", "-", &mpop};
    tk::Menu mHidden{*this, "mHidden", "hidden", &mpop};
    tk::Menu mEnd{*this, "mEnd", "終了", &mpop};
    int changes = 0;
    int32_t caretAtChange = -1;
    int clicks = 0;
    int picks = 0;
};

HWND hwndOf(const tk::Control& c) {
    return tk::win32::Win32Backend::hwndOf(c);
}

std::wstring textOf(HWND h) {
    wchar_t buf[512] = {};
    GetWindowTextW(h, buf, 512);
    return buf;
}

using ControlTest = Win32Fixture;

// The colour a label's background is painted with, as its form answers WM_CTLCOLORSTATIC.
COLORREF labelBackground(HWND label) {
    HDC dc = GetDC(label);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(label), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(label)));
    ReleaseDC(label, dc);
    LOGBRUSH lb{};
    if (brush == nullptr || GetObjectW(brush, sizeof lb, &lb) == 0) return CLR_INVALID;
    return lb.lbStyle == BS_SOLID ? lb.lbColor : CLR_INVALID;
}

TEST_F(ControlTest, LabelsPaintTheirOwnOrTheFormsBackColour) {
    Dialog& d = app().ref<Dialog>();
    d.setBackColor(tk::rgb(10, 20, 30));
    d.Label1.setBackColor(tk::rgb(200, 100, 50));
    EXPECT_EQ(labelBackground(hwndOf(d.Label1)), RGB(200, 100, 50));
    // A see-through label shows the form beneath it, not whatever the screen held.
    d.Label1.setTransparent(true);
    EXPECT_EQ(labelBackground(hwndOf(d.Label1)), RGB(10, 20, 30));
}

TEST_F(ControlTest, ProgramTextRaisesChangeOnceAndTheUsersEditArrivesWithItsCaret) {
    Dialog& d = app().ref<Dialog>();
    HWND edit = hwndOf(d.Text1);
    ASSERT_NE(edit, nullptr);
    d.Text1.setText("日本語");
    EXPECT_EQ(d.changes, 1);  // the model's own Change, none from the edit control
    EXPECT_EQ(textOf(edit), tk::win32::Widen("日本語"));
    // The user types: the edit control changes first, then tells the model.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"X"));
    EXPECT_EQ(d.changes, 2);
    EXPECT_EQ(d.Text1.text(), "日本語X");
    EXPECT_EQ(d.caretAtChange, 4);
    // Setting the same text again changes nothing and puts the caret at the start.
    d.Text1.setText("日本語X");
    EXPECT_EQ(d.changes, 2);
    DWORD start = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    EXPECT_EQ(start, 0u);
}

TEST_F(ControlTest, ControlsInAFrameStandAtTheFramesCornerAndHideWithIt) {
    Dialog& d = app().ref<Dialog>();
    d.show();
    HWND form = tk::win32::Win32Backend::hwndOf(d);
    RECT r{};
    GetWindowRect(hwndOf(d.Option2), &r);
    POINT corner{r.left, r.top};
    ScreenToClient(form, &corner);
    EXPECT_EQ(corner.x, tk::TwipsToPixelsX(3000 + 100));
    EXPECT_EQ(corner.y, tk::TwipsToPixelsY(100 + 700));
    d.Frame1.setVisible(false);
    EXPECT_FALSE(IsWindowVisible(hwndOf(d.Option2)));
    d.Frame1.setVisible(true);
    EXPECT_TRUE(IsWindowVisible(hwndOf(d.Option2)));
}

// Chooses the second enabled item of the next popup menu with the keyboard.
VOID CALLBACK pressDownDownEnter(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (BYTE vk : {BYTE{VK_DOWN}, BYTE{VK_DOWN}, BYTE{VK_RETURN}}) {
        keybd_event(vk, 0, 0, 0);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    }
}

TEST_F(ControlTest, PopupMenuReturnsTheChosenItemSkippingHiddenOnesAndSeparators) {
    Dialog& d = app().ref<Dialog>();
    d.show();
    d.mHidden.setVisible(false);
    int ended = 0;
    d.mEnd.Click = [&] { ++ended; };
    ASSERT_NE(SetTimer(nullptr, 0, 300, pressDownDownEnter), 0u);
    tk::PopupMenu(d, d.mpop);
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace win32_test
