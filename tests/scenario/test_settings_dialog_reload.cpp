// The settings dialog in the middle of a picture reload: what the user can still do,
// and closing it while the pictures of a folder switch load.
#include "app/progress_window.h"
#include "tests/support/dialog_fixture.h"

using pakilo::Program;

namespace {

using SettingsDialog = testsupport::SettingsDialogTest;

TEST_F(SettingsDialog, APickWhileAFolderIsLoadingIsIgnored) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    bool picked = false;
    // The action has to be registered before the pick that starts the load, since that pick
    // returns only when the loading is over.
    actMidLoad([&] {
        // ActiveDialog is 4 while the pictures load and goes back to 1 once the settings dialog is
        // in charge again. The mascot is hidden and its timer stopped for the same stretch.
        EXPECT_EQ(Program().ActiveDialog, 4);
        EXPECT_FALSE(form1().visible());
        EXPECT_FALSE(form1().Timer1.timerEnabled());
        picked = pickFolder("\\bare");
    });
    ASSERT_TRUE(pickFolder("\\other"));
    // The inner pick did go through, so it was the program that ignored it. The flag also proves
    // that the callback ran, without which the checks below would hold for no reason.
    ASSERT_TRUE(picked);
    EXPECT_EQ(Program().Settings.PICDIR, "\\other\\");
    EXPECT_EQ(loadedWidths(), widths(3, 30));
    EXPECT_EQ(d.Combo1.text(), "\\other");
    EXPECT_EQ(d.Label7.caption(), "\\other\\");
    EXPECT_EQ(Program().ActiveDialog, 1);
    EXPECT_TRUE(desktop().messages().empty());
}

TEST_F(SettingsDialog, ClosingInTheMiddleOfASwitchLeavesAConsistentProgram) {
    struct Case {
        const char* way;
        std::string picdir;
        std::vector<int32_t> pictures;
    };
    // Closing by the button or by 確定 keeps the folder being loaded, so the load has to end with
    // its three pictures. Cancel goes back to pic and its two, although the other set was already
    // on its way.
    const Case cases[] = {{"close button", "\\other\\", widths(3, 30)},
                          {"確定", "\\other\\", widths(3, 30)},
                          {"ｷｬﾝｾﾙ", "\\pic\\", widths(2, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        TearDown();
        SetUp();
        makeFolders();
        start();
        const std::string picIni = readFile("pic\\PAKILO.ini");
        const std::string otherIni = readFile("other\\PAKILO.ini");
        pakilo::Form2& d = openDialog();
        desktop().yieldCost = 25;  // timers fall due while the pictures load
        actMidLoad([&] {
            const std::string way = c.way;
            bool acted = false;
            if (way == "close button") acted = desktop().close(d);
            if (way == "確定") acted = desktop().click(d.Command1);
            if (way == "ｷｬﾝｾﾙ") acted = desktop().click(d.Command2);
            EXPECT_TRUE(acted);
            EXPECT_FALSE(dialogOpen());
        });
        ASSERT_TRUE(pickFolder("\\other"));
        // The callback holds a reference to a dialog that is closed by now, so it must not run
        // during the later time steps.
        desktop().onYield = nullptr;
        EXPECT_FALSE(ended());
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(Program().ActiveDialog, 0);
        EXPECT_EQ(Program().Settings.PICDIR, c.picdir);
        EXPECT_EQ(loadedWidths(), c.pictures);
        EXPECT_FALSE(app().isLoaded<pakilo::Form3>());
        EXPECT_TRUE(form1().visible());
        EXPECT_TRUE(form1().Timer1.timerEnabled());
        EXPECT_EQ(iniValue("PAKILO.ini", "PICDIR"), c.picdir);
        // Each folder's INI keeps its own picture-set values.
        EXPECT_EQ(readFile("pic\\PAKILO.ini"), picIni);
        EXPECT_EQ(readFile("other\\PAKILO.ini"), otherIni);
        // The mascot animates the set it shows.
        const uint64_t ticks = desktop().ticks(form1().Timer1);
        desktop().advance(2000);
        // Only progress is required, not a number, because the interval depends on the folder the
        // case ends in: 300 for other, 200 for pic.
        EXPECT_GT(desktop().ticks(form1().Timer1), ticks);
        EXPECT_TRUE(desktop().messages().empty());
    }
}

TEST_F(SettingsDialog, CancelsReloadRunsWithTheMascotTickingAndTheDialogOutOfReach) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    ASSERT_TRUE(pickFolder("\\other"));
    desktop().yieldCost = 25;
    const uint64_t ticks = desktop().ticks(form1().Timer1);
    // It starts as true so that the test fails if the callback never runs.
    bool reachable = true;
    actMidLoad([&] {
        // The chain stops at the first action that succeeds, so a false result means that all
        // three were tried and refused.
        reachable = desktop().click(d.Command1) || desktop().pick(d.Combo1, 0) ||
                    desktop().type(d.Text1, "70", 2);
    });
    desktop().click(d.Command2);
    desktop().onYield = nullptr;
    EXPECT_FALSE(reachable);
    // Unlike a folder switch made from the open dialog, which stops the timer, the reload started
    // by Cancel lets it go on. The count was taken just before the click, so the ticks fell within
    // the reload.
    EXPECT_GT(desktop().ticks(form1().Timer1), ticks);
    EXPECT_FALSE(ended());
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(Program().ActiveDialog, 0);
    EXPECT_EQ(Program().Settings, picSettings);
    EXPECT_EQ(loadedWidths(), widths(2, 10));
    EXPECT_EQ(iniValue("PAKILO.ini", "PICDIR"), "\\pic\\");
}

}  // namespace
