// The distribution group built from the settings dialog: which folders and copies it
// makes, the icon patch, a second run, and every way a build can fail.
#include "tests/support/dialog_fixture.h"
#include "tests/unit/icon_fixtures.h"

using fixtures::Bytes;

namespace {

// Shown last by a build that went through, even when an icon warning came before it, so tests
// compare the whole message list and not just its end.
const char kDone[] = "作成完了";
const char kBitmapIcon[] =
    "BMPで作成したアイコンは入れ替えできません。標準のアイコンを使用します。";
// Only the start of the failure message: the file concerned is named after it, so tests match this
// as a prefix and search for the name separately.
const char kFailed[] = "配布グループを作れませんでした。";

// Each test sets up files with makeProgram, calls start, then build, and compares the group's
// files with their sources. Changes meant to hit the build alone go between start and build.
class Distribution : public testsupport::DialogTest {
  protected:
    // A program under `base` with its executables and the pictures in PICDIR.
    void makeProgram(const std::string& picdir, const std::string& base = "PAKILO") {
        if (base != "PAKILO") useBaseName(base);
        // Turns PICDIR into a relative folder by dropping the outer backslashes: "\set\cat\"
        // becomes "set\cat". For "\" the string is already empty after substr, and pop_back on an
        // empty string is undefined, hence the check.
        std::string folder = picdir.substr(1);
        if (!folder.empty()) folder.pop_back();
        makePictures(folder, 2, 10);
        const std::string folderIni = (folder.empty() ? "" : folder + "\\") + base + ".ini";
        writeIni(base + ".ini", {"[DATA]", "PICDIR=" + picdir, "LOCK=0", "VERINF=app"});
        // With an empty folder, folderIni is the application INI just written; writing it again
        // would lose the PICDIR line.
        if (!folder.empty()) {
            writeIni(folderIni, {"[DATA]", "PATN=1", "TIME=150", "ZUREX=2", "ZUREY=3"});
        }
        // This name stays fixed whatever `base` is, while the native executable and the INI files
        // follow `base`.
        writeFile("PAKILO.exe", exe);
        writeFile(base, native);  // the running executable of this platform
    }
    // Opens the dialog (once) and presses "配布グループを作る".
    void build() {
        // An open dialog is reused, so a test can type settings before building, or build twice in
        // a row.
        if (!dialogOpen()) openDialog();
        ASSERT_TRUE(desktop().click(dialog().Command3));
    }
    Bytes bytesOf(const std::string& rel) {
        const std::string s = readFile(rel);
        return Bytes(s.begin(), s.end());
    }

    const Bytes exe = fixtures::MakeDataModelExe();
    // Never run, only copied and compared, so any bytes that differ from `exe` will do.
    const Bytes native = {'E', 'L', 'F', '!'};
};

TEST_F(Distribution, WhatGoesWhereForEachKindOfPictureFolder) {
    struct Case {
        std::string picdir, dist, pictures, folderIni;
    };
    // The group folder is "配布" plus the picture folder in parentheses, and the pictures keep their
    // relative path inside it: "\pic\" gives "配布(pic)\pic". For "\" there are no parentheses and
    // both places are the same folder.
    const Case cases[] = {
        {"\\", "配布", "配布", "PAKILO.ini"},
        {"\\pic\\", "配布(pic)", "配布(pic)\\pic", "pic\\PAKILO.ini"},
        {"\\set\\cat\\", "配布(set\\cat)", "配布(set\\cat)\\set\\cat", "set\\cat\\PAKILO.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picdir);
        // The framework has already run SetUp for the test, so each round first tears that down
        // and then starts afresh; the framework's own TearDown ends the last round.
        TearDown();
        SetUp();
        makeProgram(c.picdir);
        start();
        build();
        EXPECT_EQ(desktop().messages(), std::vector<std::string>{kDone});
        EXPECT_EQ(bytesOf(c.dist + "\\PAKILO_R.exe"), exe);
        EXPECT_EQ(bytesOf(c.dist + "\\PAKILO_R"), native);
        for (const char* name : {"f0.bmp", "f1.bmp"}) {
            EXPECT_TRUE(exists(c.pictures + "\\" + name)) << name;
        }
        // With PICDIR "\" both INI copies are the one application INI.
        EXPECT_EQ(readFile(c.pictures + "\\PAKILO_R.ini"), readFile(c.folderIni));
        EXPECT_EQ(readFile(c.dist + "\\PAKILO_R.ini"), readFile("PAKILO.ini"));
        // For "\" the pictures belong at the top of the group, so their absence can be checked
        // only in the other cases.
        if (c.pictures != c.dist) {
            EXPECT_FALSE(exists(c.dist + "\\f0.bmp"));
        }
        EXPECT_FALSE(dialog().Command2.enabled());
        EXPECT_TRUE(dialogOpen());
    }
}

TEST_F(Distribution, ASecondRunReplacesEveryCopyAndKeepsOtherFiles) {
    makeProgram("\\pic\\");
    start();
    build();
    // Each copy gets contents unlike its source, so a second run that skipped existing files would
    // be noticed.
    writeFile("配布(pic)\\pic\\f0.bmp", {1, 2, 3});
    writeFile("配布(pic)\\PAKILO_R.exe", {4, 5});
    writeFile("配布(pic)\\pic\\PAKILO_R.ini", {6});
    writeFile("配布(pic)\\keep.txt", {7});
    build();
    EXPECT_EQ(desktop().messages(), (std::vector<std::string>{kDone, kDone}));
    EXPECT_EQ(readFile("配布(pic)\\pic\\f0.bmp"), readFile("pic\\f0.bmp"));
    EXPECT_EQ(bytesOf("配布(pic)\\PAKILO_R.exe"), exe);
    EXPECT_EQ(readFile("配布(pic)\\pic\\PAKILO_R.ini"), readFile("pic\\PAKILO.ini"));
    EXPECT_EQ(bytesOf("配布(pic)\\keep.txt"), Bytes{7});
}

TEST_F(Distribution, TheBuildSavesChangedSettingsBeforeCopyingThem) {
    makeProgram("\\pic\\");
    start();
    openDialog();
    // The folder's INI starts with ZUREX=2, so a copy taken before the save would show 2 and not
    // -8.
    desktop().type(dialog().Text2(0), "-8", 2);
    build();
    EXPECT_EQ(iniValue("配布(pic)\\pic\\PAKILO_R.ini", "ZUREX"), "-8");
    EXPECT_EQ(iniValue("pic\\PAKILO.ini", "ZUREX"), "-8");
}

TEST_F(Distribution, TheFirstIconOfThePictureFolderIsPatchedIntoTheCopy) {
    const Bytes four = fixtures::MakeClassicIco(4, 3);
    const Bytes eight = fixtures::MakeClassicIco(8, 4);
    // A sound icon except for its first two bytes, so the BM mark alone must bring up the bitmap
    // message.
    Bytes bitmap = eight;
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    // Five bytes, one short of the six-byte header that opens an icon file.
    const Bytes broken = {0, 0, 1, 0, 1};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Bytes>> icons;
        std::vector<std::string> messages;
        // Points at one of the local icons above, which outlive the table.
        const Bytes* patchedWith;  // null: the copy keeps the executable's own icon
    };
    // In the second case A.ICO is written after b.ico and still wins, so creation order does not
    // count and neither does the case of the extension. In the bitmap case the sound b.ico is not
    // tried instead: the first icon decides alone.
    const std::vector<Case> cases = {
        {"no icon", {}, {kDone}, nullptr},
        {"several, the first in list order", {{"b.ico", eight}, {"A.ICO", four}}, {kDone}, &four},
        {"an 8-bit icon", {{"x.ico", eight}}, {kDone}, &eight},
        {"a bitmap named .ico",
         {{"a.ico", bitmap}, {"b.ico", four}},
         {kBitmapIcon, kDone},
         nullptr},
        {"a broken icon", {{"a.ico", broken}}, {"", kDone}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeProgram("\\pic\\");
        for (const auto& [name, bytes] : c.icons) writeFile("pic\\" + name, bytes);
        start();
        build();
        const std::vector<std::string> shown = desktop().messages();
        // The loop indexes both lists with one counter, so unequal lengths must stop the test
        // here.
        ASSERT_EQ(shown.size(), c.messages.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // An empty expected entry means the text is checked by its opening words and the
            // icon's file name.
            if (c.messages[i].empty()) {
                EXPECT_EQ(shown[i].rfind("アイコンを入れ替えできません。", 0), 0u) << shown[i];
                EXPECT_NE(shown[i].find("a.ico"), std::string::npos) << shown[i];
            } else {
                EXPECT_EQ(shown[i], c.messages[i]);
            }
        }
        const Bytes copy = bytesOf("配布(pic)\\PAKILO_R.exe");
        if (c.patchedWith == nullptr) {
            EXPECT_EQ(copy, exe);
            continue;
        }
        const Bytes& ico = *c.patchedWith;
        // The whole icon file is appended to the executable. The size must be right before the
        // next check counts back from the end of the copy.
        ASSERT_EQ(copy.size(), exe.size() + ico.size());
        EXPECT_TRUE(
            std::equal(ico.begin(), ico.end(), copy.end() - static_cast<ptrdiff_t>(ico.size())));
        // The icon's colour depth, which the patched icon group must repeat in two places.
        const uint8_t bits = ico[36];
        EXPECT_EQ(copy[fixtures::kGroup + 12], bits);
        EXPECT_EQ(copy[fixtures::kGroup + 34], bits);
        EXPECT_TRUE(std::equal(ico.begin() + 62, ico.end(),
                               copy.begin() + static_cast<ptrdiff_t>(fixtures::kGroup + 60)));
        EXPECT_EQ(bytesOf("PAKILO.exe"), exe) << "the program's own executable is untouched";
    }
}

TEST_F(Distribution, NoPicturesListedStillCopiesTheIniFilesAndTheExecutable) {
    makeProgram("\\pic\\");
    start();
    for (const char* name : {"f0.bmp", "f1.bmp"}) std::filesystem::remove(path("pic\\") / name);
    // The pictures were deleted after start, so the list has to be read again for the build to
    // find none.
    form1().File1.refresh();
    build();
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{kDone});
    EXPECT_TRUE(exists("配布(pic)\\pic\\PAKILO_R.ini"));
    EXPECT_TRUE(exists("配布(pic)\\PAKILO_R.ini"));
    EXPECT_EQ(bytesOf("配布(pic)\\PAKILO_R.exe"), exe);
    EXPECT_FALSE(exists("配布(pic)\\pic\\f0.bmp"));
}

TEST_F(Distribution, UnderProject1TheSourceIsStillPakiloExe) {
    makeProgram("\\pic\\", "Project1");
    start();
    build();
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{kDone});
    EXPECT_EQ(bytesOf("配布(pic)\\PAKILO_R.exe"), exe);
    EXPECT_EQ(bytesOf("配布(pic)\\PAKILO_R"), native);
    EXPECT_EQ(readFile("配布(pic)\\PAKILO_R.ini"), readFile("Project1.ini"));
    EXPECT_EQ(readFile("配布(pic)\\pic\\PAKILO_R.ini"), readFile("pic\\Project1.ini"));
    // The renamed INI belongs in the group only, not beside the program.
    EXPECT_FALSE(exists("PAKILO_R.ini"));
}

TEST_F(Distribution, AFailingStepIsReportedAndStopsTheBuildKeepingWhatWasMade) {
    struct Case {
        const char* name;
        std::string picdir;
        // Runs after start, so the program loads normally and only the build meets the obstacle.
        std::function<void()> spoil;
        std::string named;                    // the file the message names
        std::vector<std::string> madeBefore;  // still there after the failure
    };
    // The first case shows the order of work: pictures and both INI files exist before the
    // executable is looked for. In the second, a folder occupies the name the copy needs. In the
    // third, the group path "配布(set\cat)\set\cat" splits at the backslash, so its first folder is
    // "配布(set", and a plain file of that name blocks it.
    const std::vector<Case> cases = {
        {"PAKILO.exe missing",
         "\\pic\\",
         [this] { std::filesystem::remove(path("PAKILO.exe")); },
         "PAKILO.exe",
         {"配布(pic)\\pic\\f1.bmp", "配布(pic)\\pic\\PAKILO_R.ini", "配布(pic)\\PAKILO_R.ini"}},
        {"the copy cannot be replaced",
         "\\pic\\",
         [this] { std::filesystem::create_directories(path("配布(pic)\\PAKILO_R.exe")); },
         "PAKILO_R.exe",
         {"配布(pic)\\PAKILO_R.ini"}},
        {"a folder cannot be made",
         "\\set\\cat\\",
         [this] { writeFile("配布(set", {1}); },
         "配布(set",
         {"配布(set"}},
        {"a file holds the folder's name",
         "\\pic\\",
         [this] { writeFile("配布(pic)", {1}); },
         "配布(pic)",
         {"配布(pic)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeProgram(c.picdir);
        start();
        c.spoil();
        build();
        const std::vector<std::string> shown = desktop().messages();
        // Exactly one message: a failed build must not also report completion.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(kFailed, 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find(c.named), std::string::npos) << shown[0];
        for (const std::string& rel : c.madeBefore) EXPECT_TRUE(exists(rel)) << rel;
        EXPECT_FALSE(ended());
        EXPECT_TRUE(dialogOpen());
        // The settings were saved before the failing step, so Cancel cannot undo them.
        EXPECT_FALSE(dialog().Command2.enabled());
        // After a failure the dialog must still close normally and leave no dialog marked active.
        desktop().click(dialog().Command1);
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(pakilo::Program().ActiveDialog, 0);
    }
}

}  // namespace

namespace {

TEST_F(Distribution, TheLinuxExecutableComesWithADesktopEntryAndTheProgramsIcon) {
    makeProgram("\\pic\\");
    const Bytes png = {0x89, 'P', 'N', 'G'};
    writeFile("PAKILO.png", png);
    start();
    build();
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{kDone});
    EXPECT_EQ(bytesOf("配布(pic)\\PAKILO_R.png"), png);
    // The folder's name has parentheses: the path is quoted in Exec.
    const std::string folder = path("配布(pic)").string();
    EXPECT_EQ(readFile("配布(pic)\\PAKILO_R.desktop"),
              "[Desktop Entry]\nType=Application\nName=PAKILO_R\nExec=\"" + folder +
                  "/PAKILO_R\"\nIcon=" + folder +
                  "/PAKILO_R.png\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    const auto perms = std::filesystem::status(path("配布(pic)\\PAKILO_R.desktop")).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    // Without the icon in the program folder the entry names none.
    std::filesystem::remove(path("PAKILO.png"));
    // Building again must rewrite the entry left by the first build, which did have an Icon line.
    build();
    EXPECT_EQ(readFile("配布(pic)\\PAKILO_R.desktop").find("Icon="), std::string::npos);
}

}  // namespace
