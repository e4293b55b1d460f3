// Start-up of the whole program: settings, the picture folder, the empty-folder procedure.
#include <cfloat>
#include <climits>

#include "app/popup_menu.h"
#include "app/progress_window.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "tests/support/program_fixture.h"

using pakilo::Program;

namespace {

// Starts the whole program from prepared INI files and picture folders and checks the settings,
// files, messages and windows that result. Settings come from the application INI, and a folder
// INI that has PATN then supplies the four picture-set values. If the folder has no pictures, the
// program asks for another, and either goes on with the choice and saves it or ends. Choices and
// callbacks are queued before start(), because the questions come up while it runs.
const char kAskFolder[] = "表示する画像がありません。画像のある下位のフォルダーを指定してください";
const char kNoPictures[] = "表示する画像がありません。終了します";
// This takes the place of kNoPictures as the second message when the chosen folder lies outside
// the program folder; the program ends after either.
const char kOnlyBelow[] = "PAKILO.exeから下位のフォルダしか指定できません。";

class Startup : public testsupport::ProgramTest {};

// PICDIR "\" stands for the program folder itself, so the one picture there is enough to start.
// Without it the program would ask for a folder.
TEST_F(Startup, NoIniAtAllTakesEveryDefaultAndWritesNothing) {
    writeFigure("a.bmp");
    start();
    ASSERT_FALSE(ended());
    EXPECT_EQ(Program().Settings, pakilo::SettingsRecord{});
    EXPECT_EQ(Program().Settings.PICDIR, "\\");
    EXPECT_EQ(form1().Timer1.interval(), 500u);
    EXPECT_TRUE(form1().Timer1.timerEnabled());
    EXPECT_FALSE(exists("PAKILO.ini"));
    EXPECT_TRUE(desktop().messages().empty());
}

// start() runs no timer tick that would move the mascot, so it still waits at (1280, 800) in
// pixels, just past the screen's corner. Its 135 x 255 twips are 9 x 17 pixels.
TEST_F(Startup, TheSequenceLeavesTheMascotReadyOffScreen) {
    writeFigure("a.bmp");
    const tk::WindowHandle editor = desktop().addWindow("editor", {100, 50, 500, 400});
    start();
    pakilo::Form1& f = form1();
    EXPECT_EQ(pakilo::Program().StartupForeground, editor);
    EXPECT_EQ(f.FrameIndex, 0);
    EXPECT_TRUE(desktop().isTopMost(f));
    EXPECT_TRUE(f.visible());
    // Off-screen at the bottom-right corner, sized like Picture1(0) after the built-in shape.
    EXPECT_EQ(f.left(), 1280 * 15);
    EXPECT_EQ(f.top(), 800 * 15);
    EXPECT_EQ(f.width(), 135);
    EXPECT_EQ(f.height(), 255);
    EXPECT_EQ(desktop().shapeOf(f).size(), 116u);
    EXPECT_FALSE(f.Picture2.visible());
    EXPECT_FALSE(f.Picture3.visible());
    EXPECT_FALSE(f.Picture1(0).visible());  // kept for its size, never drawn on the mascot
    // The foreground goes back to the window that had it.
    EXPECT_EQ(desktop().foreground(), editor);
    // Slot 1000 holds the picture.
    EXPECT_TRUE(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.exists(pakilo::kFirstPictureSlot));
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), pakilo::kFirstPictureSlot);
}

// Without PICDIR the folder stays "\", whose INI is this same file. Since it has PATN it counts as
// a folder INI and gives PATN, TIME, ZUREX and ZUREY, while LOCK, PICLOAD and VERINF keep their
// defaults.
TEST_F(Startup, ApplicationIniWithoutPicdirStillGivesItsPictureSetKeys) {
    writeFigure("a.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PATN=1", "TIME=300", "ZUREX=4", "ZUREY=-2", "LOCK=1",
                            "PICLOAD=1", "VERINF=hello"});
    start();
    EXPECT_EQ(Program().Settings.PATN, 1.0f);
    EXPECT_EQ(Program().Settings.TIME, 300);
    EXPECT_EQ(Program().Settings.ZUREX, 4);
    EXPECT_EQ(Program().Settings.ZUREY, -2);
    EXPECT_EQ(Program().Settings.LOCK, 0);
    EXPECT_EQ(Program().Settings.PICLOAD, 0);
    EXPECT_EQ(Program().Settings.VERINF, "");
    EXPECT_EQ(Program().Settings.PICDIR, "\\");
}

// PATN decides for the whole file: once it is there, all four picture-set values come from the
// folder INI. ZUREX, missing there, becomes 0 and does not stay at the application INI's 7. VERINF
// still comes from the application INI, with its outer blanks removed.
TEST_F(Startup, FolderIniOverridesOnlyWhenItHasPatn) {
    writeFigure("pic\\a.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "PATN=1", "TIME=300", "ZUREX=7", "LOCK=0",
                            "VERINF= spaced "});
    writeIni("pic\\PAKILO.ini", {"[DATA]", "PATN=2", "ZUREY=5"});
    start();
    EXPECT_EQ(Program().Settings.PATN, 2.0f);
    EXPECT_EQ(Program().Settings.TIME, 50);  // missing in the folder INI: 0, then raised to 50
    EXPECT_EQ(Program().Settings.ZUREX, 0);
    EXPECT_EQ(Program().Settings.ZUREY, 5);
    EXPECT_EQ(Program().Settings.VERINF, "spaced");
    EXPECT_EQ(form1().Timer1.interval(), 50u);
}

// Although this folder INI has TIME and ZUREX, they are not used, because PATN is missing; the
// application INI's 300 and 7 stay.
TEST_F(Startup, FolderIniWithoutPatnIsIgnored) {
    writeFigure("pic\\a.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "TIME=300", "ZUREX=7"});
    writeIni("pic\\PAKILO.ini", {"[DATA]", "TIME=900", "ZUREX=1"});
    start();
    EXPECT_EQ(Program().Settings.TIME, 300);
    EXPECT_EQ(Program().Settings.ZUREX, 7);
}

// Halves round to the even number, so 100.5 gives 100 and 101.5 gives 102. Text that is no number
// counts as 0, and results below 50 are raised to 50: 12.5 and 12abc both end there.
TEST_F(Startup, TimeValuesBecomeIntervals) {
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 50},    {"", 50},    {"abc", 50},   {"-20", 50},   {"100.5", 100}, {"101.5", 102},
        {"12.5", 50}, {"5 0", 50}, {"1e3", 1000}, {"12abc", 50}, {"250", 250},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        writeFigure("a.bmp");
        // PICDIR "\" makes this file the folder INI too, and PATN lets it count as one, so TIME is
        // read from the same text both times.
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\", std::string("TIME=") + text, "PATN=0"});
        start();
        EXPECT_EQ(Program().Settings.TIME, expected);
        EXPECT_EQ(form1().Timer1.interval(), static_cast<uint32_t>(expected));
    }
}

// Values past a type's range stop at its limit and do not wrap: 3000000000 is above the 32-bit
// maximum of 2147483647 and becomes that maximum. The program still starts.
TEST_F(Startup, NumbersBeyondTheirRangeSaturate) {
    writeFigure("a.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\", "PATN=1e40", "TIME=99999999999", "ZUREX=-1e20",
                            "ZUREY=3000000000"});
    start();
    ASSERT_FALSE(ended());
    EXPECT_EQ(Program().Settings.PATN, FLT_MAX);
    EXPECT_EQ(Program().Settings.TIME, INT32_MAX);
    EXPECT_EQ(Program().Settings.ZUREX, INT32_MIN);
    EXPECT_EQ(Program().Settings.ZUREY, INT32_MAX);
    // The timer has a lower limit of its own, so the interval is cut to kMaxInterval while
    // Settings.TIME keeps INT32_MAX.
    EXPECT_EQ(form1().Timer1.interval(), tk::Timer::kMaxInterval);
}

// LOCK is tested against 0, so 2 and -1 lock as well as 1. The item for the version stays visible
// either way.
TEST_F(Startup, AnyNonZeroLockHidesTheSettingsItems) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"2", true}, {"-1", true}, {"0", false}};
    for (const auto& [lock, hidden] : cases) {
        SCOPED_TRACE(lock);
        TearDown();
        SetUp();
        writeFigure("a.bmp");
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\", std::string("LOCK=") + lock});
        start();
        // This check comes before Ref, which the next line uses even when the form is not loaded.
        // A locked start has already loaded the menu form; an unlocked one has not.
        EXPECT_EQ(app().isLoaded<pakilo::frmMenu>(), hidden);
        pakilo::frmMenu& menu = tk::Ref<pakilo::frmMenu>();
        EXPECT_EQ(menu.mType.visible(), !hidden);
        EXPECT_EQ(menu.sep002.visible(), !hidden);
        EXPECT_TRUE(menu.mver.visible());
    }
}

// PICLOAD is compared with 1 exactly, unlike LOCK, where any value other than 0 counts.
TEST_F(Startup, OnlyPicloadOneShowsTheProgressWindow) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"2", false}, {"-1", false}, {"0", false}};
    for (const auto& [picload, shown] : cases) {
        SCOPED_TRACE(picload);
        TearDown();
        SetUp();
        writeFigure("a.bmp");
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\", std::string("PICLOAD=") + picload});
        bool sawLoaded = false;
        bool sawShown = false;
        // The progress window is gone when start() returns, so it has to be observed while start()
        // yields. isLoaded is asked first, to keep the Ref call from touching a form that is not
        // loaded.
        desktop().onYield = [&] {
            if (app().isLoaded<pakilo::Form3>()) {
                sawLoaded = true;
                // The or keeps an earlier sighting, so a later yield with the window hidden does
                // not clear it.
                sawShown = sawShown || tk::Ref<pakilo::Form3>().visible();
            }
        };
        start();
        EXPECT_TRUE(sawLoaded);  // created and updated even when hidden
        EXPECT_EQ(sawShown, shown);
        EXPECT_FALSE(app().isLoaded<pakilo::Form3>());
    }
}

// The chosen set's INI has PATN, so it is read and left byte for byte as it was. Its values
// replace those in memory: TIME is 100, and ZUREX is 0, not the application INI's 3. Only the
// application INI is written, with the new PICDIR.
TEST_F(Startup, EmptyFolderChoosingASetWithItsOwnIniKeepsItsValues) {
    writeFigure("sets\\cat\\a.bmp");
    writeIni("sets\\cat\\PAKILO.ini", {"[DATA]", "PATN=1", "TIME=100", "ZUREY=4"});
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\", "TIME=20", "ZUREX=3", "VERINF=v"});
    const std::string before = readFile("sets\\cat\\PAKILO.ini");
    desktop().queueFolderChoice(programFolder() + "\\sets\\cat");
    start();
    ASSERT_FALSE(ended());
    // The set author's values are read, as every later start reads them, and kept.
    EXPECT_EQ(readFile("sets\\cat\\PAKILO.ini"), before);
    EXPECT_EQ(Program().Settings.PATN, 1.0f);
    EXPECT_EQ(Program().Settings.TIME, 100);
    EXPECT_EQ(Program().Settings.ZUREX, 0);
    EXPECT_EQ(Program().Settings.ZUREY, 4);
    EXPECT_EQ(form1().Timer1.interval(), 100u);
    const std::string app = readFile("PAKILO.ini");
    EXPECT_NE(app.find("PICDIR=\\sets\\cat\\\r\n"), std::string::npos);
    EXPECT_NE(app.find("VERINF=v\r\n"), std::string::npos);
}

// The values in memory come from the application INI: ZUREX=3, and TIME=20 raised to 50. Saving
// replaces ZUREY=7 with 0 in its place and adds the missing keys after it, which is why ZUREY
// comes first in the expected text.
TEST_F(Startup, EmptyFolderChoosingASubfolderWritesBothInis) {
    writeFigure("sets\\cat\\a.bmp");
    // An INI without PATN is no INI of the set's own (as at every start): the values in
    // memory are written over it.
    writeIni("sets\\cat\\PAKILO.ini", {"[DATA]", "ZUREY=7"});
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\", "TIME=20", "ZUREX=3", "VERINF=v"});
    desktop().queueFolderChoice(programFolder() + "\\sets\\cat");
    start();
    ASSERT_FALSE(ended());
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{kAskFolder});
    const auto browse = desktop().recordsOf("browse");
    // The count is asserted first, since reading browse[0] from an empty list would be undefined.
    ASSERT_EQ(browse.size(), 1u);
    EXPECT_EQ(browse[0].text, programFolder());  // the initial folder
    EXPECT_EQ(Program().Settings.PICDIR, "\\sets\\cat\\");
    // The chosen folder's INI is overwritten with the values in memory, TIME already 50.
    EXPECT_EQ(readFile("sets\\cat\\PAKILO.ini"),
              "[DATA]\r\nZUREY=0\r\nPATN=0\r\nTIME=50\r\nZUREX=3\r\n");
    const std::string app = readFile("PAKILO.ini");
    EXPECT_NE(app.find("LOCK=0\r\n"), std::string::npos);
    EXPECT_NE(app.find("PICLOAD=0\r\n"), std::string::npos);
    EXPECT_NE(app.find("VERINF=v\r\n"), std::string::npos);
    EXPECT_NE(app.find("PICDIR=\\sets\\cat\\\r\n"), std::string::npos);
    EXPECT_TRUE(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.exists(pakilo::kFirstPictureSlot));
}

// In each of these cases the program ends without writing an INI or starting the timer. The second
// message tells the reasons apart: the place of the folder, or the lack of pictures.
TEST_F(Startup, EmptyFolderOutcomesThatEndTheProgram) {
    struct Case {
        std::string name;
        std::string choice;  // relative to the program folder, or absolute when starting "!"
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"cancel", "", {kAskFolder, kNoPictures}},
        {"outside", "!outside", {kAskFolder, kOnlyBelow}},
        {"sibling with a common prefix", "!PAKILO2", {kAskFolder, kOnlyBelow}},
        {"no pictures there either", "\\empty", {kAskFolder, kNoPictures}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::filesystem::create_directories(path("empty"));
        std::filesystem::create_directories(dir_ / "PAKILO2");
        // The sibling folder holds a picture, so it can only be refused for its place. A plain
        // comparison of leading text would take PAKILO2 for part of PAKILO.
        writeFigure("..\\PAKILO2\\a.bmp");
        std::string choice = c.choice;
        // An empty choice fits neither branch and is queued unchanged.
        if (!choice.empty() && choice[0] == '!') {
            choice = tk::FromNativePath(dir_ / choice.substr(1));
        } else if (!choice.empty()) {
            choice = programFolder() + choice;
        }
        desktop().queueFolderChoice(choice);
        start();
        EXPECT_TRUE(ended());
        EXPECT_EQ(desktop().messages(), c.messages);
        EXPECT_FALSE(exists("PAKILO.ini"));
        EXPECT_FALSE(form1().Timer1.timerEnabled());
    }
}

TEST_F(Startup, ChosenFolderDifferingOnlyInLetterCaseIsAccepted) {
    writeFigure("pic\\a.bmp");
    std::string upper = programFolder();
    // std::toupper is undefined for negative values other than EOF, so each char is made unsigned
    // first; bytes above 127 may be negative as plain char.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(pakilo::IsBelowProgramFolder(upper + "\\pic", programFolder()));
    EXPECT_TRUE(pakilo::IsBelowProgramFolder(programFolder(), programFolder()));
    EXPECT_FALSE(pakilo::IsBelowProgramFolder(programFolder() + "X", programFolder()));
    EXPECT_TRUE(pakilo::IsBelowProgramFolder("C:\\pic", "C:\\"));
    EXPECT_FALSE(pakilo::IsBelowProgramFolder("D:\\pic", "C:\\"));
}

// The first search must find nothing, or no question would be asked. The callback then adds the
// picture before the chosen folder is searched, so the same folder is accepted the second time.
TEST_F(Startup, ChoosingTheProgramFolderItselfGivesBackslash) {
    // The user drops a picture into the program folder while the first message is up.
    desktop().onMessageBox = [this](const std::string&) { writeFigure("a.bmp"); };
    desktop().queueFolderChoice(programFolder());
    start();
    ASSERT_FALSE(ended());
    EXPECT_EQ(Program().Settings.PICDIR, "\\");
    // With PICDIR "\" the folder INI is the application INI: all eight keys in one file.
    EXPECT_EQ(readFile("PAKILO.ini"),
              "[DATA]\r\nPATN=0\r\nTIME=500\r\nZUREX=0\r\nZUREY=0\r\nLOCK=0\r\nPICLOAD=0\r\n"
              "VERINF=\r\nPICDIR=\\\r\n");
}

// The extension has to come last, so c.bmp.bak does not match. No folder choice is queued here,
// and the outcome is the same pair of messages as for a cancelled choice.
TEST_F(Startup, FolderOfNonMatchingFilesCountsAsEmpty) {
    writeFile("pic\\a.png", {1, 2, 3});
    writeFile("pic\\b.txt", {1, 2, 3});
    writeFile("pic\\c.bmp.bak", {1, 2, 3});
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    EXPECT_TRUE(ended());
    EXPECT_EQ(desktop().messages(), (std::vector<std::string>{kAskFolder, kNoPictures}));
}

// Both spellings must be listed and loaded: two files fill slots 1000 and 1001, which makes the
// upper bound kFirstPictureSlot + 1.
TEST_F(Startup, PatternsMatchWithoutRegardToCase) {
    writeFigure("pic\\a.BmP");
    writeFigure("pic\\b.bmp");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    ASSERT_FALSE(ended());
    EXPECT_EQ(form1().File1.listCount(), 2);
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), pakilo::kFirstPictureSlot + 1);
}

TEST_F(Startup, PicdirLeavingTheProgramFolderIsNotRead) {
    // A picture set beside the program folder, which a hand-edited INI points at.
    std::filesystem::create_directories(dir_ / "other");
    writeFigure("..\\other\\a.bmp");
    writeIni("..\\other\\PAKILO.ini", {"[DATA]", "PATN=2", "TIME=777"});
    // Three ways out of the program folder: a step up at once, a path with a drive, and a step
    // down followed by two up. The last begins like a normal subfolder, so looking at the start of
    // the path is not enough.
    const char* picdirs[] = {"\\..\\other\\", "C:\\other\\", "\\pic\\..\\..\\other\\"};
    for (const char* picdir : picdirs) {
        SCOPED_TRACE(picdir);
        TearDown();
        SetUp();
        std::filesystem::create_directories(dir_ / "other");
        writeFigure("..\\other\\a.bmp");
        writeIni("..\\other\\PAKILO.ini", {"[DATA]", "PATN=2", "TIME=777"});
        writeIni("PAKILO.ini", {"[DATA]", std::string("PICDIR=") + picdir, "TIME=300"});
        start();
        EXPECT_TRUE(ended());
        // The outside INI has PATN, so reading it would have set TIME to 777. The 300 shows that
        // it was not read, and the messages show that its picture was not found either.
        EXPECT_EQ(Program().Settings.TIME, 300);
        EXPECT_EQ(desktop().messages(), (std::vector<std::string>{kAskFolder, kNoPictures}));
    }
}

}  // namespace
