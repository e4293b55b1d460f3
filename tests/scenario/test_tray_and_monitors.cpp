// The notification-area icon and its menu, starting with the session, every workspace, and
// the perch rule on a desktop of several monitors.
#include "app/about_box.h"
#include "app/popup_menu.h"
#include "app/tray_menu.h"
#include "settings/settings_dialog.h"
#include "tests/support/program_fixture.h"

using pakilo::Program;

namespace {

class Tray : public testsupport::ProgramTest {
  protected:
    void makeSet(const std::string& lock = "0", int zurex = 0, int zurey = 0) {
        writeFigure("pic\\0.bmp", 10, 20);
        writeIni("pic\\PAKILO.ini",
                 {"[DATA]", "PATN=0", "TIME=100", "ZUREX=" + std::to_string(zurex),
                  "ZUREY=" + std::to_string(zurey)});
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "LOCK=" + lock});
    }
    void tick(int n = 1) { desktop().advance(100ull * static_cast<uint64_t>(n)); }
    std::string openTray(const std::string& choice) { return desktop().openTrayMenu(choice); }
};

const char kFullMenu[] = "隠す|ログイン時に起動|-|設定|-|バージョン情報|-|終了";

TEST_F(Tray, TheIconShowsTheProgramsIconAndOffersThePopupsItemsAndItsOwn) {
    makeSet();
    start();
    const auto& tray = desktop().tray();
    ASSERT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, "PAKILO");
    ASSERT_TRUE(tray.icon);
    EXPECT_TRUE(tray.icon->isIcon());
    EXPECT_EQ(tray.icon, pakilo::AppIcon());
    EXPECT_EQ(openTray(""), kFullMenu);
    // The popup menu on the mascot stays as it was.
    desktop().queuePopupChoice("");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    EXPECT_EQ(desktop().recordsOf("popup").at(0).text, "設定|-|バージョン情報|-|終了");
}

TEST_F(Tray, ItsItemsDoWhatThePopupsItemsDo) {
    makeSet();
    start();
    openTray("設定");
    ASSERT_TRUE(app().isLoaded<pakilo::Form2>());
    EXPECT_EQ(Program().ActiveDialog, 1);
    EXPECT_TRUE(tk::Ref<pakilo::Form2>().visible());
    // While a dialog is open the popup is not offered; from the tray the open dialog comes
    // to the front instead, and no second dialog opens.
    desktop().addWindow("editor", {100, 50, 600, 400});
    openTray("バージョン情報");
    EXPECT_FALSE(app().isLoaded<pakilo::frm_Version>());
    EXPECT_EQ(desktop().foreground(), tk::Ref<pakilo::Form2>().hWnd());
    desktop().close(tk::Ref<pakilo::Form2>());
    EXPECT_EQ(Program().ActiveDialog, 0);
    openTray("バージョン情報");
    ASSERT_TRUE(app().isLoaded<pakilo::frm_Version>());
    EXPECT_EQ(Program().ActiveDialog, 2);
    // Ending works whatever is open, as the popup's own item ends the program.
    openTray("終了");
    EXPECT_TRUE(ended());
    EXPECT_TRUE(desktop().quitRequested());
}

TEST_F(Tray, TheLockHidesTheSettingsItemThereToo) {
    makeSet("1");
    start();
    EXPECT_EQ(openTray("設定"), "隠す|ログイン時に起動|-|バージョン情報|-|終了");
    EXPECT_FALSE(app().isLoaded<pakilo::Form2>());
}

TEST_F(Tray, HidingTheMascotKeepsItTickingAndShowingBringsItBackWhereItBelongs) {
    makeSet();
    start();
    const tk::WindowHandle editor = desktop().addWindow("editor", {100, 50, 600, 400});
    tick(2);
    EXPECT_TRUE(desktop().isShownOnDesktop(form1()));
    openTray("隠す");
    EXPECT_FALSE(desktop().isShownOnDesktop(form1()));
    EXPECT_EQ(openTray(""), "表示|ログイン時に起動|-|設定|-|バージョン情報|-|終了");
    const int32_t frame = form1().FrameIndex;
    desktop().setWindowRect(editor, {300, 200, 700, 500});
    desktop().setForeground(editor);
    tick(3);
    EXPECT_FALSE(desktop().isShownOnDesktop(form1()));
    EXPECT_EQ(form1().FrameIndex, frame);  // one picture: the tick runs, frame 0 again
    EXPECT_EQ(form1().left(), 300 * 15);   // it followed the window while hidden
    // A reload (the settings dialog's folder switch) leaves a hidden mascot hidden.
    loadPictureSet(programFolder() + "\\pic\\");
    form1().ResumeAfterReload();
    EXPECT_FALSE(desktop().isShownOnDesktop(form1()));
    openTray("表示");
    EXPECT_TRUE(desktop().isShownOnDesktop(form1()));
    EXPECT_EQ(openTray(""), kFullMenu);
}

TEST_F(Tray, StartingWithTheSessionIsReadFromWhatExistsEveryTimeTheMenuOpens) {
    makeSet();
    start();
    EXPECT_EQ(openTray("ログイン時に起動"), kFullMenu);
    EXPECT_TRUE(desktop().sessionEntry);
    EXPECT_EQ(openTray(""), "隠す|✓ログイン時に起動|-|設定|-|バージョン情報|-|終了");
    // Removed from outside the program: the next opening shows it as it is.
    desktop().sessionEntry = false;
    EXPECT_EQ(openTray(""), kFullMenu);
    desktop().sessionEntry = true;
    openTray("ログイン時に起動");
    EXPECT_FALSE(desktop().sessionEntry);
    // Nothing of it goes to the INI files.
    EXPECT_EQ(readFile("PAKILO.ini").find("LOGIN"), std::string::npos);
    EXPECT_EQ(desktop().recordsOf("session").size(), 2u);
}

TEST_F(Tray, AnEntryTheDiskRefusesIsReportedAndTheTickShowsWhatIs) {
    makeSet();
    start();
    desktop().refuseSessionEntry = true;
    openTray("ログイン時に起動");
    EXPECT_EQ(desktop().messages(),
              std::vector<std::string>{"ログイン時の起動を設定できませんでした。"});
    EXPECT_FALSE(tk::Ref<pakilo::frmTray>().mLogin.checked());
    EXPECT_EQ(openTray(""), kFullMenu);
}

TEST_F(Tray, WithoutATrayHostEverythingElseWorksAsBefore) {
    makeSet();
    desktop().caps.trayIcon = false;
    start();
    EXPECT_FALSE(desktop().tray().shown);
    EXPECT_EQ(openTray("終了"), "");
    EXPECT_FALSE(ended());
    desktop().addWindow("editor", {100, 50, 600, 400});
    tick(2);
    EXPECT_EQ(form1().left(), 1500);
    desktop().queuePopupChoice("終了");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    EXPECT_TRUE(ended());
}

TEST_F(Tray, ClosingTheMascotFromOutsideTakesTheIconAway) {
    makeSet();
    start();
    ASSERT_TRUE(desktop().tray().shown);
    desktop().close(form1());
    EXPECT_TRUE(ended());
    EXPECT_FALSE(desktop().tray().shown);
}

TEST_F(Tray, TheMascotAsksForEveryWorkspace) {
    makeSet();
    start();
    EXPECT_TRUE(form1().allWorkspaces());
    EXPECT_FALSE(tk::Ref<pakilo::frmMenu>().allWorkspaces());
}

// Two monitors side by side, 1280 x 800 each; the right one has a 40-pixel dock at its
// bottom, the left one a 60-pixel one.
class Monitors : public Tray {
  protected:
    void twoMonitors() {
        desktop().screenW = 2560;
        desktop().monitorList = {{{0, 0, 1280, 800}, {0, 0, 1280, 740}},
                                 {{1280, 0, 2560, 800}, {1280, 0, 2560, 760}}};
    }
};

TEST_F(Monitors, TheScreenOfThePerchRuleIsTheActiveWindowsMonitor) {
    struct Case {
        std::string name;
        bool window;
        tk::Rect rect;
        float left, top;  // twips, for a 10 x 20 frame (150 x 300 twips), no offsets
    };
    const float leftFloor = 740 * 15;
    const float rightFloor = 760 * 15;
    const std::vector<Case> cases = {
        {"maximised on the right monitor", true, {1280, 0, 2560, 760}, 1280 * 15, rightFloor - 300},
        {"at the right monitor's left edge only",
         true,
         {1280, 100, 1600, 400},
         1280 * 15,
         rightFloor - 300},
        {"at the right monitor's top edge only",
         true,
         {1500, 0, 1800, 400},
         1280 * 15,
         rightFloor - 300},
        {"inside the right monitor", true, {1500, 100, 1800, 400}, 1500 * 15, 100 * 15 - 300},
        {"maximised on the left monitor", true, {0, 0, 1280, 740}, 0, leftFloor - 300},
        {"mostly on the right, left edge on the left monitor",
         true,
         {1200, 50, 2400, 700},
         1200 * 15,
         50 * 15 - 300},
        {"straddling, mostly left, left edge 0", true, {0, 50, 1400, 700}, 0, leftFloor - 300},
        {"frame at (-8, -8) of the right monitor",
         true,
         {1272, -8, 2568, 768},
         1272 * 15,
         -120 - 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeSet();
        twoMonitors();
        if (c.window) desktop().addWindow("w", c.rect);
        start();
        tick(2);
        EXPECT_EQ(form1().left(), c.left);
        EXPECT_EQ(form1().top(), c.top);
    }
}

TEST_F(Monitors, WithNoActiveWindowTheMascotStaysOnItsOwnMonitor) {
    makeSet("0", 10, -5);
    twoMonitors();
    desktop().addWindow("w", {1500, 100, 1800, 400});
    start();
    tick(2);
    EXPECT_EQ(form1().left(), (1500 + 10) * 15);
    desktop().setForeground(0);
    tick();
    // The right monitor's left edge and floor, shifted by the offsets.
    EXPECT_EQ(form1().left(), (1280 + 10) * 15);
    EXPECT_EQ(form1().top(), (760 - 5) * 15 - 300);
    tick();
    EXPECT_EQ(form1().left(), (1280 + 10) * 15);
}

TEST_F(Monitors, AMonitorListOfOneIsTheScreenAsBefore) {
    makeSet();
    desktop().monitorList = {{{0, 0, 1280, 800}, {0, 0, 1280, 700}}};
    desktop().addWindow("w", {0, 50, 300, 300});
    start();
    tick(2);
    // The floor is the work area's (760), not the monitor list's: nothing changes.
    EXPECT_EQ(form1().left(), 0);
    EXPECT_EQ(form1().top(), 760 * 15 - 300);
}

}  // namespace
