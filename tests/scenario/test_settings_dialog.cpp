// The settings dialog as the user meets it: opening, live edits, the number boxes, the
// folder switch, OK, Cancel and closing, and what reaches the INI files.
#include <cmath>

#include "app/popup_menu.h"
#include "app/progress_window.h"
#include "tests/support/dialog_fixture.h"
#include "tests/unit/icon_fixtures.h"
#include "toolkit/layout_order.h"

using pakilo::Program;

namespace {

using SettingsDialog = testsupport::SettingsDialogTest;

TEST_F(SettingsDialog, BlinkPatternAtOpeningSetsTheTimerTo100AtOnce) {
    makeFolders("2", "300");
    start();
    pakilo::Form2& d = openDialog();
    // Opening the dialog on a blink pattern is enough to replace the folder's 300 by 100, in the
    // box, in the settings and in the running timer.
    EXPECT_TRUE(d.Option1(2).value());
    EXPECT_EQ(d.Text1.text(), "100");
    EXPECT_FALSE(d.Text1.enabled());
    EXPECT_EQ(Program().Settings.TIME, 100);
    EXPECT_EQ(interval(), 100u);
    // The snapshot still holds the value from before the dialog touched anything. It differs from
    // the live 100, and the close below writes 100 although the user edited nothing.
    EXPECT_EQ(d.snapshot.TIME, 300);
    const uint64_t before = desktop().ticks(form1().Timer1);
    desktop().advance(1000);
    // The timer has been counting since start(), so only the difference is meaningful: 1000 ms at
    // an interval of 100 makes 10 ticks.
    EXPECT_EQ(desktop().ticks(form1().Timer1) - before, 10u);
    desktop().close(d);
    EXPECT_EQ(iniValue("pic\\PAKILO.ini", "TIME"), "100");
}

TEST_F(SettingsDialog, PatternsAreRoundedHalvesToEvenAndStoredExactly) {
    struct Case {
        const char* ini;
        int16_t option;
        int32_t time;  // the blink option sets the timer box to 100
    };
    // Halves go to the even neighbour: 2.5 becomes 2, 1.5 becomes 2 and 0.5 becomes 0. Rounding
    // halves up would give 3 and 1 for the first and third, and there is no option 3.
    for (const Case& c :
         {Case{"2.5", 2, 100}, Case{"1.5", 2, 100}, Case{"0.5", 0, 200}, Case{"1", 1, 200}}) {
        SCOPED_TRACE(c.ini);
        // The framework sets the fixture up once per test, so the loop rebuilds it by hand.
        // Otherwise a case would start on the files and the running program of the one before.
        TearDown();
        SetUp();
        makeFolders(c.ini);
        start();
        pakilo::Form2& d = openDialog();
        for (int16_t k = 0; k < 3; ++k) EXPECT_EQ(d.Option1(k).value(), k == c.option) << k;
        // The setting itself is rounded too, not just the choice of option: an INI value of 2.5 is
        // held as exactly 2 once the dialog is open.
        EXPECT_EQ(Program().Settings.PATN, static_cast<float>(c.option));
        EXPECT_EQ(Program().Settings.TIME, c.time);
        EXPECT_EQ(d.Text1.enabled(), c.option != 2);
    }
}

TEST_F(SettingsDialog, RefillWithTheBlinkOptionAlreadySelectedShowsTheNewFoldersTime) {
    makeFolders("2");
    writeIni("other\\PAKILO.ini", {"[DATA]", "PATN=2", "TIME=250", "ZUREX=0", "ZUREY=0"});
    start();
    pakilo::Form2& d = openDialog();
    ASSERT_TRUE(pickFolder("\\other"));
    // Blink was selected before the switch and stays selected, so the 100 that comes with
    // selecting it is not applied again. The new folder's 250 stands, even though the box is
    // disabled.
    EXPECT_EQ(d.Text1.text(), "250");
    EXPECT_FALSE(d.Text1.enabled());
    EXPECT_EQ(Program().Settings.TIME, 250);
    EXPECT_EQ(interval(), 250u);
}

TEST_F(SettingsDialog, ATimerBelow50KeepsRunningWhileTheSaveStores50) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    desktop().type(d.Text1, "30", 2);
    EXPECT_EQ(interval(), 30u);
    desktop().click(d.Command1);
    EXPECT_FALSE(dialogOpen());
    // The minimum of 50 is applied to the stored value by the save, not to the timer. After 確定 the
    // mascot therefore still runs at 30 while the settings and the INI say 50.
    EXPECT_EQ(interval(), 30u);
    EXPECT_EQ(Program().Settings.TIME, 50);
    EXPECT_EQ(iniValue("pic\\PAKILO.ini", "TIME"), "50");
}

TEST_F(SettingsDialog, ZeroInTheTimerBoxStopsTheTicksAndSaves50) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    desktop().type(d.Text1, "0", 1);
    EXPECT_EQ(Program().Settings.TIME, 0);
    EXPECT_EQ(interval(), 0u);
    const uint64_t before = desktop().ticks(form1().Timer1);
    desktop().advance(5000);
    EXPECT_EQ(desktop().ticks(form1().Timer1), before);
    desktop().type(d.Text1, "80", 2);
    desktop().advance(800);
    // The count still starts from the value taken before the stop. No tick came in those 5000 ms,
    // so all 10 belong to the new interval: 800 / 80.
    EXPECT_EQ(desktop().ticks(form1().Timer1) - before, 10u);
    desktop().type(d.Text1, "0", 1);
    desktop().close(d);
    EXPECT_EQ(iniValue("pic\\PAKILO.ini", "TIME"), "50");
}

TEST_F(SettingsDialog, TheNumberBoxesFilterWhatIsTyped) {
    struct Case {
        const char* name;
        int box;  // 0: timer box, 1: horizontal offset
        std::string start, typed;
        // This is where the caret stands when the typed text arrives, and caret below is where the
        // filter leaves it. For "5a0" it arrives at 2, and removing the letter before it moves it
        // to 1.
        int32_t caretAfterTyping;
        std::string shown;
        int32_t caret;
        int32_t field;
    };
    // An emptied box falls back to a number of its own, 50 for the timer and 0 for an offset. A
    // minus is kept only with digits after it, and spaces stay in the text while the field gets
    // the bare number.
    const std::vector<Case> cases = {
        {"timer emptied", 0, "200", "", 0, "50", 0, 50},
        {"offset emptied", 1, "3", "", 0, "0", 0, 0},
        {"letter after the digits", 0, "50", "50a", 3, "50", 2, 50},
        {"letter between the digits", 0, "50", "5a0", 2, "50", 1, 50},
        {"letter typed into the offset", 1, "12", "1x2", 2, "12", 1, 12},
        {"minus over the whole text", 1, "3", "-", 1, "0", 0, 0},
        {"minus in front of digits", 1, "3", "-3", 1, "-3", 1, -3},
        {"spaces around a number", 0, "200", " 75 ", 4, " 75 ", 4, 75},
    };
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TextBox& box = c.box == 0 ? d.Text1 : d.Text2(0);
        // All cases share one open dialog, so the box first gets a known text. Without this the
        // typed text would be a change from whatever the previous case left behind.
        desktop().type(box, c.start, 0);
        desktop().type(box, c.typed, c.caretAfterTyping);
        EXPECT_EQ(box.text(), c.shown);
        EXPECT_EQ(box.selStart(), c.caret);
        EXPECT_EQ(c.box == 0 ? Program().Settings.TIME : Program().Settings.ZUREX, c.field);
    }
}

TEST_F(SettingsDialog, SwitchToAFolderWithItsOwnIniReplacesTheValuesAndRefills) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    desktop().toggle(d.Check1);  // ticked, not confirmed
    ASSERT_TRUE(pickFolder("\\other"));
    // The first four values come from the INI in the other folder. The version text v1 belongs to
    // the program's own INI and survives the switch, while the unconfirmed lock tick does not.
    EXPECT_EQ(Program().Settings, record(1, 300, -5, 6, 0, 0, "v1", "\\other\\"));
    EXPECT_TRUE(d.Option1(1).value());
    EXPECT_EQ(d.Text1.text(), "300");
    EXPECT_TRUE(d.Text1.enabled());
    EXPECT_EQ(d.Text2(0).text(), "-5");
    EXPECT_EQ(d.Text2(1).text(), "6");
    EXPECT_EQ(d.Check1.value(), 0);
    EXPECT_EQ(d.Label7.caption(), "\\other\\");
    EXPECT_EQ(loadedWidths(), widths(3, 30));
    EXPECT_EQ(interval(), 300u);
    EXPECT_EQ(Program().ActiveDialog, 1);
    EXPECT_TRUE(form1().visible());
    EXPECT_TRUE(form1().Timer1.timerEnabled());
    // The progress window came and went.
    EXPECT_FALSE(app().isLoaded<pakilo::Form3>());
}

TEST_F(SettingsDialog, SwitchToAFolderWithoutIniCarriesTheValuesIntoItsNewIni) {
    makeFolders();
    start();
    // The text is kept to show at the end that leaving a folder does not rewrite the INI of the
    // folder left behind.
    const std::string oldIni = readFile("pic\\PAKILO.ini");
    openDialog();
    ASSERT_TRUE(pickFolder("\\bare"));
    // With no INI in the new folder there is nothing to read, so pattern 0, time 200 and offsets 3
    // and 4 are carried over from pic and only PICDIR changes.
    EXPECT_EQ(Program().Settings, record(0, 200, 3, 4, 0, 0, "v1", "\\bare\\"));
    EXPECT_EQ(loadedWidths(), widths(2, 50));
    desktop().close(dialog());
    EXPECT_EQ(iniValue("bare\\PAKILO.ini", "PATN"), "0");
    EXPECT_EQ(iniValue("bare\\PAKILO.ini", "TIME"), "200");
    EXPECT_EQ(iniValue("bare\\PAKILO.ini", "ZUREX"), "3");
    EXPECT_EQ(iniValue("bare\\PAKILO.ini", "ZUREY"), "4");
    EXPECT_EQ(iniValue("PAKILO.ini", "PICDIR"), "\\bare\\");
    EXPECT_EQ(readFile("pic\\PAKILO.ini"), oldIni);
}

TEST_F(SettingsDialog, SwitchToAFolderWithoutPicturesChangesNothing) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    ASSERT_TRUE(pickFolder("\\none"));
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{"表示する画像がありません"});
    EXPECT_EQ(desktop().recordsOf("msgbox")[0].detail, "PAKILO");
    EXPECT_EQ(Program().Settings, picSettings);
    EXPECT_EQ(d.Label7.caption(), "\\pic\\");
    EXPECT_EQ(loadedWidths(), widths(2, 10));
    // The file list has to be back on the two pictures of pic. Left on the empty folder, it would
    // disagree with the settings and with the loaded pictures.
    EXPECT_EQ(form1().File1.listCount(), 2);
    EXPECT_EQ(Program().ActiveDialog, 1);
    EXPECT_TRUE(form1().visible());
    EXPECT_TRUE(form1().Timer1.timerEnabled());
}

TEST_F(SettingsDialog, CancelAfterASwitchPutsEverythingBack) {
    makeFolders();
    start();
    const std::string appIni = readFile("PAKILO.ini");
    pakilo::Form2& d = openDialog();
    // Edits are made both before and after the folder switch, so Cancel has to go back to the
    // state at opening and not just to the state after the switch.
    desktop().type(d.Text3, "changed", 7);
    desktop().toggle(d.Check2);
    ASSERT_TRUE(pickFolder("\\other"));
    desktop().type(d.Text1, "120", 3);
    EXPECT_EQ(interval(), 120u);
    desktop().click(d.Command2);
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(Program().Settings, picSettings);
    EXPECT_EQ(loadedWidths(), widths(2, 10));
    EXPECT_EQ(interval(), 200u);  // Cancel also gives the timer its old interval back
    EXPECT_EQ(readFile("PAKILO.ini"), appIni);
    // The 120 typed after the switch was live in the timer but must not have reached the INI of
    // the folder that was only visited.
    EXPECT_EQ(iniValue("other\\PAKILO.ini", "TIME"), "300");
    EXPECT_EQ(Program().ActiveDialog, 0);
}

TEST_F(SettingsDialog, ClosingUnchangedWritesNothingWhicheverWayItCloses) {
    for (const char* way : {"close button", "確定", "ｷｬﾝｾﾙ"}) {
        SCOPED_TRACE(way);
        TearDown();
        SetUp();
        makePictures("", 2, 10);  // pictures in the program folder, no INI at all
        start();
        pakilo::Form2& d = openDialog();
        if (std::string(way) == "close button") desktop().close(d);
        if (std::string(way) == "確定") desktop().click(d.Command1);
        if (std::string(way) == "ｷｬﾝｾﾙ") desktop().click(d.Command2);
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(Program().ActiveDialog, 0);
        EXPECT_FALSE(exists("PAKILO.ini"));
        // These are the values of a program without any INI, with a time of 500. An INI that
        // merely lacks TIME leads to 50 instead, as the next test shows.
        EXPECT_EQ(Program().Settings, record(0, 500, 0, 0, 0, 0, "", "\\"));
    }
}

TEST_F(SettingsDialog, OnlyTheVersionTextChangedWritesAllEightKeys) {
    makePictures("pic", 1, 10);
    writeIni("pic\\PAKILO.ini", {"[DATA]", "PATN=1"});
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    desktop().type(openDialog().Text3, "hello", 5);
    desktop().close(dialog());
    // The eight keys are split over two files: the four that describe a picture set lie in the
    // picture folder, the others beside the program. TIME was missing from the folder's INI and is
    // written as 50.
    const std::pair<const char*, const char*> folderKeys[] = {
        {"PATN", "1"}, {"TIME", "50"}, {"ZUREX", "0"}, {"ZUREY", "0"}};
    for (const auto& [key, value] : folderKeys) {
        EXPECT_EQ(iniValue("pic\\PAKILO.ini", key), value) << key;
    }
    const std::pair<const char*, const char*> appKeys[] = {
        {"LOCK", "0"}, {"PICLOAD", "0"}, {"VERINF", "hello"}, {"PICDIR", "\\pic\\"}};
    for (const auto& [key, value] : appKeys) {
        EXPECT_EQ(iniValue("PAKILO.ini", key), value) << key;
    }
}

TEST_F(SettingsDialog, TheAdvancedFrameIsShownOnlyToPakiloAndProject1) {
    // The comparison is exact: a suffix or a change to lower case is enough to hide the frame.
    const std::pair<const char*, bool> cases[] = {
        {"PAKILO", true}, {"Project1", true}, {"PAKILO_R", false}, {"pakilo", false}};
    for (const auto& [base, shown] : cases) {
        SCOPED_TRACE(base);
        TearDown();
        SetUp();
        // The name has to be set before start(), since the program's INI is looked up under the
        // same base name, as the file written below shows.
        useBaseName(base);
        makePictures("pic", 1, 10);
        writeIni(std::string(base) + ".ini", {"[DATA]", "PICDIR=\\pic\\"});
        start();
        pakilo::Form2& d = openDialog();
        EXPECT_EQ(d.Frame4.visible(), shown);
        EXPECT_EQ(d.Command3.shown(), shown);
        // The button disappears together with its frame, and click() returns false for a control
        // the user cannot reach.
        if (!shown) {
            EXPECT_FALSE(desktop().click(d.Command3));
        }
        // The design size is the inner area's; the frame comes on top of it.
        EXPECT_EQ(d.scaleWidth(), 4065);
        EXPECT_EQ(d.scaleHeight(), 5490);
    }
}

TEST_F(SettingsDialog, TheFolderComboOffersTheDirectSubfoldersInListOrder) {
    makeFolders();
    std::filesystem::create_directories(path("Alpha"));
    std::filesystem::create_directories(path("_x"));
    // This second-level folder is missing from the expected list, because the combo goes one level
    // deep only.
    std::filesystem::create_directories(path("pic\\deeper"));
    start();
    pakilo::Form2& d = openDialog();
    std::vector<std::string> entries;
    for (int32_t i = 0; i < d.Combo1.listCount(); ++i) entries.push_back(d.Combo1.list(i));
    // The underscore (0x5F) lies between the upper-case and the lower-case letters. Its place at
    // the end, after pic, is the order of names compared in upper case.
    EXPECT_EQ(entries, (std::vector<std::string>{"\\", "\\Alpha", "\\bare", "\\none", "\\other",
                                                 "\\pic", "\\_x"}));
    EXPECT_EQ(d.Combo1.text(), "\\pic");
    EXPECT_EQ(d.Label7.caption(), "\\pic\\");
    EXPECT_FALSE(d.Label7.visible());
    // The dialog is centred on the 1280 x 800 pixel screen.
    EXPECT_EQ(d.left(), std::trunc((1280 * 15 - d.width()) / 2));
    EXPECT_EQ(d.top(), std::trunc((800 * 15 - d.height()) / 2));
}

TEST_F(SettingsDialog, TheComboTextIsABackslashForTheProgramFolder) {
    // The trailing separator is cut off for display, except for the program folder, where cutting
    // it would leave an empty text. The second case also shows that a folder two levels down can
    // be the text without being a direct subfolder.
    const std::pair<const char*, const char*> cases[] = {{"\\", "\\"},
                                                         {"\\set\\cat\\", "\\set\\cat"}};
    for (const auto& [picdir, text] : cases) {
        SCOPED_TRACE(picdir);
        TearDown();
        SetUp();
        makePictures("", 1, 10);
        makePictures("set\\cat", 1, 20);
        writeIni("PAKILO.ini", {"[DATA]", std::string("PICDIR=") + picdir});
        start();
        EXPECT_EQ(openDialog().Combo1.text(), text);
    }
}

TEST_F(SettingsDialog, TheIconPreviewShowsTheFirstIconOfThePictureFolder) {
    makeFolders();
    const fixtures::Bytes first = fixtures::MakeClassicIco(4, 1);
    // b.ico is written before A.ico, so the preview cannot pass by taking the file that was
    // created first.
    writeFile("pic\\b.ico", fixtures::MakeClassicIco(8, 2));
    writeFile("pic\\A.ico", first);
    start();
    pakilo::Form2& d = openDialog();
    ASSERT_TRUE(d.Picture1.picture());
    EXPECT_EQ(d.Picture1.picture()->iconBytes, first);
    // A folder without one shows the dialog's own icon.
    ASSERT_TRUE(pickFolder("\\other"));
    EXPECT_EQ(d.Picture1.picture(), d.icon());
}

TEST_F(SettingsDialog, LockConfirmedHidesTheSettingsItemAtOnce) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    desktop().toggle(d.Check1);
    desktop().click(d.Command1);
    EXPECT_EQ(iniValue("PAKILO.ini", "LOCK"), "1");
    pakilo::frmMenu& menu = tk::Ref<pakilo::frmMenu>();
    EXPECT_FALSE(menu.mType.visible());
    // The separator has to go together with the item, or the menu would begin with a stray line.
    // The popup text below starts directly with バージョン情報.
    EXPECT_FALSE(menu.sep002.visible());
    // The queued choice names the hidden item. As it is not offered, nothing gets picked and no
    // dialog opens.
    desktop().queuePopupChoice("設定");
    desktop().mouseDown(form1(), tk::MouseButton::Right);
    EXPECT_EQ(desktop().recordsOf("popup").back().text, "バージョン情報|-|終了");
    EXPECT_FALSE(dialogOpen());
}

TEST_F(SettingsDialog, TheLoadingWindowBoxShowsPicloadAndEditsItLive) {
    // {value in the INI, box at opening, PICLOAD after a click, after "確定" without a click}
    const int32_t cases[][4] = {{0, 0, 1, 0}, {1, 1, 0, 1}, {2, 2, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        for (const bool click : {true, false}) {
            TearDown();
            SetUp();
            makeFolders();
            writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "PICLOAD=" + std::to_string(c[0])});
            start();
            pakilo::Form2& d = openDialog();
            EXPECT_EQ(d.Check2.value(), c[1]);
            if (click) {
                desktop().toggle(d.Check2);
                EXPECT_EQ(Program().Settings.PICLOAD, c[2]);
            } else {
                desktop().click(d.Command1);
                EXPECT_EQ(Program().Settings.PICLOAD, c[3]);
            }
        }
    }
}

TEST_F(SettingsDialog, ClosingWithoutOkKeepsTheLockTickOutOfTheFile) {
    makeFolders();
    start();
    pakilo::Form2& d = openDialog();
    desktop().toggle(d.Check1);
    desktop().type(d.Text2(1), "9", 1);
    desktop().close(d);
    // The lock is the exception to live editing: its tick counts only with 確定. The offset typed in
    // the same session is saved by the plain close, as the next line checks.
    EXPECT_EQ(iniValue("PAKILO.ini", "LOCK"), "0");
    EXPECT_EQ(iniValue("pic\\PAKILO.ini", "ZUREY"), "9");
    EXPECT_TRUE(tk::Ref<pakilo::frmMenu>().mType.visible());
}

}  // namespace

// The keyboard walks the dialog as it reads: the pattern frame's options first (they are
// added after the other controls are made), the two buttons at the bottom last.
TEST_F(SettingsDialog, TheKeyboardOrderFollowsTheLayout) {
    makeFolders("0", "300");
    start();
    pakilo::Form2& d = openDialog();
    std::vector<const tk::Control*> walk;
    // The layout order covers every control, so the loop keeps just the kinds the user can act on.
    // A new kind of input control has to be added to this condition, or the test will not see it.
    for (const tk::Control* c : tk::LayoutOrder(d)) {
        const tk::ControlKind k = c->kind();
        if (k == tk::ControlKind::TextBox || k == tk::ControlKind::OptionButton ||
            k == tk::ControlKind::CheckBox || k == tk::ControlKind::ComboBox ||
            k == tk::ControlKind::CommandButton)
            walk.push_back(c);
    }
    const std::vector<const tk::Control*> want = {
        &d.Option1(0), &d.Option1(1), &d.Option1(2), &d.Text1, &d.Text2(0), &d.Text2(1), &d.Check1,
        &d.Check2,     &d.Combo1,     &d.Command3,   &d.Text3, &d.Command1, &d.Command2};
    // The loop below indexes walk by the size of want, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(walk.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The index is printed with the name because controls of one array, such as Option1, share
        // their name.
        EXPECT_EQ(walk[i], want[i])
            << i << ": " << walk[i]->name() << "(" << walk[i]->index() << ")";
    }
}
