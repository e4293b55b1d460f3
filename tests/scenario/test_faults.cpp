// Faults of the file system under a running program: a read-only INI, a full disk, pictures
// that vanish; and careless or hostile input: names that climb out of their folder, links,
// FIFOs, devices and giant files. Each gives a clear message or the documented behaviour,
// the program keeps running, and no file the user made is lost or left half-written.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <csignal>
#include <cstdlib>

#include "app/load_picture_set.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/dialog_fixture.h"
#include "toolkit/file_guard.h"
#include "toolkit/session_end.h"

namespace {

class Faults : public testsupport::DialogTest {
  protected:
    void makeProgram() {
        for (int i = 0; i < 3; ++i) writeFigure("pic\\" + std::to_string(i) + ".bmp", 12, 12);
        writeIni("pic\\PAKILO.ini", {"[DATA]", "PATN=0", "TIME=100", "ZUREX=0", "ZUREY=0"});
        writeIni("PAKILO.ini", {"[DATA]", "LOCK=0", "PICLOAD=0", "VERINF=mine", "PICDIR=\\pic\\"});
    }
    // Opens the settings dialog, changes the offset, closes it: a save of both INI files.
    void editAndClose() {
        desktop().queuePopupChoice("設定");
        desktop().mouseDown(form1(), tk::MouseButton::Right);
        pakilo::Form2& dialog = tk::Ref<pakilo::Form2>();
        desktop().type(dialog.Text2(0), "9", 1);
        desktop().close(dialog);
    }
    // The checks of a child process, which may give up its rights or its disk space without
    // touching the test process: exits 0 when all of them held.
    static void finish(bool ok) { std::_Exit(ok ? 0 : 1); }
};

bool saveFailureShown(const std::vector<std::string>& messages) {
    for (const auto& m : messages) {
        if (m.rfind("設定を保存できませんでした。", 0) == 0) return true;
    }
    return false;
}

TEST_F(Faults, AReadOnlyIniIsReportedAndKeptAsItWas) {
    makeProgram();
    const std::string before = readFile("pic\\PAKILO.ini");
    auto child = [&] {
        std::filesystem::permissions(path("pic"), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec |
                                                      std::filesystem::perms::others_read |
                                                      std::filesystem::perms::others_exec);
        // Root writes anywhere: the program runs as an ordinary user here.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) finish(false);
        start();
        editAndClose();
        const bool ok = !ended() && saveFailureShown(desktop().messages()) &&
                        pakilo::Program().Settings.ZUREX == 9 &&
                        readFile("pic\\PAKILO.ini") == before;
        desktop().advance(500);  // and the mascot goes on
        finish(ok && !ended());
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Faults, AFullDiskLeavesTheOldIniWholeAndSaysSo) {
    makeProgram();
    const std::string before = readFile("pic\\PAKILO.ini");
    const std::string beforeApp = readFile("PAKILO.ini");
    auto child = [&] {
        // No file may grow beyond 8 bytes: every save runs out of room.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) finish(false);
        start();
        editAndClose();
        const bool ok = !ended() && saveFailureShown(desktop().messages()) &&
                        readFile("pic\\PAKILO.ini") == before &&
                        readFile("PAKILO.ini") == beforeApp;
        // No temporary file is left beside them.
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(path("pic"))) {
            (void)e;
            ++files;
        }
        finish(ok && files == 4);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// Whether the pictures of the set are frames 0 and 1 without a gap and the vanished one was
// reported, or, when it had been read before it vanished, all three are frames.
void ExpectVanishedOrLoaded(const std::vector<std::string>& messages, bool mustVanish) {
    auto& pictures = tk::Ref<pakilo::frm_RGN_Picture>().pPicture;
    const std::vector<int16_t> two = {0, pakilo::kFirstPictureSlot, pakilo::kFirstPictureSlot + 1};
    const std::vector<int16_t> three = {0, pakilo::kFirstPictureSlot, pakilo::kFirstPictureSlot + 1,
                                        pakilo::kFirstPictureSlot + 2};
    if (mustVanish || !messages.empty()) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("1.bmp"), std::string::npos);
        EXPECT_EQ(pictures.indices(), two);
    } else {
        EXPECT_EQ(pictures.indices(), three);
    }
}

TEST_F(Faults, APictureThatVanishesDuringTheLoadIsReportedAndSkipped) {
    makeProgram();
    bool removed = false;
    desktop().onYield = [&] {
        if (!removed) {
            removed = true;
            std::filesystem::remove(path("pic\1.bmp"));
        }
    };
    start();
    ASSERT_FALSE(ended());
    // Decoded ahead of its slot, the picture may have been read before it went.
    ExpectVanishedOrLoaded(desktop().messages(), false);
    desktop().advance(1000);
    EXPECT_FALSE(ended());
}

TEST_F(Faults, APictureThatVanishesBeforeItsTurnIsReportedWithOrWithoutDecodingAhead) {
    for (const int workers : {0, 4}) {
        SCOPED_TRACE(workers);
        TearDown();
        SetUp();
        makeProgram();
        makePictures("other", 3, 20);
        start();
        ASSERT_TRUE(desktop().messages().empty());
        pakilo::Program().decodeWorkers = workers;
        bool removed = false;
        desktop().onYield = [&] {
            if (!removed) {
                removed = true;
                std::filesystem::remove(path("other\\f1.bmp"));
            }
        };
        loadPictureSet(programFolder() + "\\other\\");
        desktop().onYield = nullptr;
        ASSERT_FALSE(ended());
        // One after the other, the second picture is read only after the first one's rows.
        ExpectVanishedOrLoaded(desktop().messages(), workers == 0);
        desktop().advance(1000);
        EXPECT_FALSE(ended());
    }
}

// The same set, with pictures that cannot be read and pictures beyond the memory budget, one
// picture after the other and decoded ahead on several threads: the same frames, the same
// message, word for word.
TEST_F(Faults, DecodingAheadGivesTheSlotsAndTheMessageOfOnePictureAfterTheOther) {
    std::vector<std::string> firstMessages;
    std::vector<int32_t> firstWidths;
    for (const int workers : {0, 1, 4, 8}) {
        SCOPED_TRACE(workers);
        TearDown();
        SetUp();
        makeProgram();
        makePictures("mix", 9, 20);  // f0.bmp to f8.bmp, 20 to 28 pixels wide
        writeFile("mix\\f2.bmp", {});
        writeFile("mix\\f5.bmp", {'n', 'o', 't', 'e', 's'});
        start();
        ASSERT_TRUE(desktop().messages().empty());
        pakilo::Program().decodeWorkers = workers;
        // Room for f0, f1, f3 and f4; f6 does not fit, nor does anything after it.
        pakilo::Program().pictureMemoryBudget = (20 + 21 + 23 + 24) * 12 * sizeof(tk::Pixel);
        loadPictureSet(programFolder() + "\\mix\\");
        ASSERT_FALSE(ended());
        // The messages name the files by path; each round has a folder of its own.
        std::vector<std::string> messages = desktop().messages();
        for (std::string& m : messages) {
            for (size_t at; (at = m.find(programFolder())) != std::string::npos;)
                m.replace(at, programFolder().size(), "<program>");
        }
        if (workers == 0) {
            firstMessages = messages;
            firstWidths = loadedWidths();
            EXPECT_EQ(firstWidths, (std::vector<int32_t>{20, 21, 23, 24}));
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("f2.bmp"), std::string::npos);
            EXPECT_LT(messages[0].find("f2.bmp"), messages[0].find("f5.bmp"));
            EXPECT_NE(messages[0].find("3枚の画像（f6.bmpから）"), std::string::npos)
                << messages[0];
        } else {
            EXPECT_EQ(messages, firstMessages);
            EXPECT_EQ(loadedWidths(), firstWidths);
        }
    }
}

TEST_F(Faults, APictureFolderDeletedWhileRunningKeepsTheMascotGoing) {
    makeProgram();
    start();
    std::filesystem::remove_all(path("pic"));
    desktop().advance(2000);
    EXPECT_FALSE(ended());
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), pakilo::kFirstPictureSlot + 2);
    // Reloading it now is refused, and the pictures in memory stay.
    loadPictureSet(programFolder() + "\\pic\\");
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{"表示する画像がありません"});
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), pakilo::kFirstPictureSlot + 2);
    desktop().advance(500);
    EXPECT_FALSE(ended());
}

namespace fs = std::filesystem;

const char kFailed[] = "配布グループを作れませんでした。";
const char kDone[] = "作成完了";
const char kIniRefused[] = "設定ファイルを使えません。";

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}
bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// Every file below `top` that is not below `skip`, with its bytes (a link as its target).
std::map<std::string, std::string> filesOutside(const fs::path& top, const fs::path& skip) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path p = it->path();
        const auto rel = p.lexically_relative(skip);
        if (!rel.empty() && *rel.begin() != "..") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) {
            out[p.string()] = "-> " + fs::read_symlink(p).string();
        } else if (it->is_regular_file()) {
            std::ifstream in(p, std::ios::binary);
            out[p.string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

// The builds that a careless or hostile picture folder tries to carry out of the group
// folder: none changes a file outside the group folder, and each is refused by name or
// leaves the hostile entry out.
TEST_F(Faults, NoNameOrLinkCarriesTheBuildOutOfTheGroupFolder) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::string named;  // "" when the build completes
        bool climberLoaded = false;
    };
    const std::vector<Case> cases = {
        {"a picture named ..\\..\\..\\evil.bmp",
         [this] {
             // "\" is an ordinary character of a Linux file name.
             writeFigure("pic\\f9.bmp");
             fs::rename(path("pic\\f9.bmp"), path("pic") / "..\\..\\..\\evil.bmp");
         },
         ""},
        {"配布(pic) a link to another folder",
         [this] { fs::create_directory_symlink(dir_ / "elsewhere", path("配布(pic)")); },
         "配布(pic)"},
        {"the picture subfolder a link",
         [this] {
             fs::create_directories(path("配布(pic)"));
             fs::create_directory_symlink(dir_ / "elsewhere", path("配布(pic)\\pic"));
         },
         "配布(pic)/pic"},  // as the user writes paths on Linux
        {"a picture that links out of its folder",
         [this] { fs::create_symlink(dir_ / "evil.bmp", path("pic\\f9.bmp")); }, "f9.bmp"},
        {"a copy's destination a link",
         [this] {
             fs::create_directories(path("配布(pic)\\pic"));
             fs::create_symlink(dir_ / "evil.bmp", path("配布(pic)\\pic\\f0.bmp"));
         },
         "f0.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // One level deeper, so that three ".." from the picture folder land in our own
        // temporary folder.
        root_ = dir_ / "x" / "PAKILO";
        fs::create_directories(root_);
        fs::create_directories(dir_ / "elsewhere");
        writePicture("..\\..\\evil.bmp", tk::Image(3, 3, tk::rgb(1, 2, 3)));
        makePictures("pic", 2, 10);
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
        writeIni("pic\\PAKILO.ini", {"[DATA]", "PATN=0", "TIME=100"});
        writeFile("PAKILO.exe", {'M', 'Z'});
        writeFile("PAKILO", {'E', 'L', 'F'});
        c.plant();
        const auto before = filesOutside(dir_, root_);
        start();
        EXPECT_EQ(loadedWidths(), widths(2, 10));  // only the set's own pictures
        desktop().clearRecords();
        openDialog();
        ASSERT_TRUE(desktop().click(dialog().Command3));
        const auto shown = desktop().messages();
        ASSERT_FALSE(shown.empty());
        if (c.named.empty()) {
            EXPECT_EQ(shown.back(), kDone);
        } else {
            EXPECT_TRUE(startsWith(shown[0], kFailed)) << shown[0];
            EXPECT_TRUE(contains(shown[0], c.named)) << shown[0];
        }
        EXPECT_EQ(filesOutside(dir_, root_), before);
        EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
        EXPECT_FALSE(exists("..\\evil.bmp"));
    }
}

TEST_F(Faults, ALinkedIniIsUpdatedThroughItsLink) {
    makeProgram();
    fs::create_directories(dir_ / "dotfiles");
    fs::rename(path("PAKILO.ini"), dir_ / "dotfiles" / "PAKILO.ini");
    fs::create_symlink(dir_ / "dotfiles" / "PAKILO.ini", path("PAKILO.ini"));
    fs::create_directories(path("pic\\keep"));
    fs::rename(path("pic\\PAKILO.ini"), path("pic\\keep\\set.ini"));
    fs::create_symlink("keep/set.ini", path("pic\\PAKILO.ini"));
    start();
    editAndClose();
    EXPECT_TRUE(desktop().messages().empty());
    EXPECT_TRUE(fs::is_symlink(path("PAKILO.ini")));
    EXPECT_TRUE(fs::is_symlink(path("pic\\PAKILO.ini")));
    EXPECT_EQ(iniValue("pic\\keep\\set.ini", "ZUREX"), "9");
    std::ifstream in(dir_ / "dotfiles" / "PAKILO.ini");
    EXPECT_TRUE(contains(std::string(std::istreambuf_iterator<char>(in), {}), "PICDIR=\\pic\\"));
}

TEST_F(Faults, AFolderIniThatLinksOutOfItsSetIsNeitherReadNorWritten) {
    makeProgram();
    const std::string outside = "[DATA]\r\nPATN=2\r\nTIME=777\r\n";
    std::ofstream(dir_ / "other.ini", std::ios::binary) << outside;
    fs::remove(path("pic\\PAKILO.ini"));
    fs::create_symlink(dir_ / "other.ini", path("pic\\PAKILO.ini"));
    start();
    ASSERT_EQ(desktop().messages().size(), 1u);
    EXPECT_TRUE(startsWith(desktop().messages()[0], kIniRefused));
    EXPECT_NE(pakilo::Program().Settings.TIME, 777);
    editAndClose();
    EXPECT_TRUE(saveFailureShown(desktop().messages()));
    std::ifstream in(dir_ / "other.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), outside);
}

// PICDIR "pic\" (no leading "\") and a picture folder that is a link name folders beside
// the program folder: neither is read nor written, and start-up asks for a folder.
TEST_F(Faults, APicdirThatNamesAFolderBesideTheProgramFolderIsNotUsed) {
    struct Case {
        const char* picdir;
        bool link;  // pic a link to that sibling
    };
    const Case cases[] = {{"pic\\", false}, {"\\pic\\", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picdir);
        TearDown();
        SetUp();
        // The sibling "<program folder>pic" with a set of its own.
        fs::create_directories(dir_ / "PAKILOpic");
        writeFigure("..\\PAKILOpic\\a.bmp");
        writeIni("..\\PAKILOpic\\PAKILO.ini", {"[DATA]", "PATN=2", "TIME=300"});
        const std::string before = readFile("..\\PAKILOpic\\PAKILO.ini");
        writeIni("PAKILO.ini", {"[DATA]", std::string("PICDIR=") + c.picdir});
        if (c.link) fs::create_directory_symlink(dir_ / "PAKILOpic", path("pic"));
        desktop().queueFolderChoice("");
        start();
        EXPECT_TRUE(ended());
        ASSERT_FALSE(desktop().messages().empty());
        EXPECT_EQ(desktop().messages()[0],
                  "表示する画像がありません。画像のある下位のフォルダーを指定してください");
        EXPECT_EQ(readFile("..\\PAKILOpic\\PAKILO.ini"), before);
    }
}

// Files in place of a picture that would block, never end or cost gigabytes: each is
// refused by name before it is read, the rest of the set loads, and the build refuses a
// picture that became such a file after the set was listed.
TEST_F(Faults, APictureThatIsNoPlainFileOrTooLargeIsRefusedBeforeReading) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a sparse file larger than any picture",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << "BM";
             fs::resize_file(p, tk::PictureFileLimit("x.bmp") + 1);
         }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeProgram();
        writeFile("PAKILO.exe", {'M', 'Z'});
        writeFile("PAKILO", {'E', 'L', 'F'});
        start();
        desktop().clearRecords();
        // The picture is replaced after the set was listed and loaded, as a careless copy
        // or a hostile set might, and the set is loaded again and built.
        fs::remove(path("pic\\1.bmp"));
        c.make(path("pic\\1.bmp"));
        app().dispatch([this] {
            pakilo::LoadPictureSet(programFolder() + "\\pic\\", {"0.bmp", "1.bmp", "2.bmp"}, true);
        });
        ASSERT_EQ(desktop().messages().size(), 1u);
        EXPECT_TRUE(contains(desktop().messages()[0], "1.bmp")) << desktop().messages()[0];
        EXPECT_TRUE(contains(desktop().messages()[0], "表示できる画像は2枚です。"));
        desktop().clearRecords();
        openDialog();
        dialog().Command3.Click();
        const auto shown = desktop().messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(startsWith(shown[0], kFailed)) << shown[0];
        EXPECT_TRUE(contains(shown[0], "1.bmp")) << shown[0];
        EXPECT_FALSE(ended());
    }
}

TEST_F(Faults, AnIniThatIsNoPlainFileOrTooLargeIsRefusedAndTheDefaultsServe) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a line of 2 MB",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary)
                 << "[DATA]\r\nPICDIR=\\pic\\\r\nVERINF=" << std::string(2 << 20, 'x') << "\r\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        writeFigure("a.bmp");
        c.make(path("PAKILO.ini"));
        start();
        ASSERT_FALSE(ended());
        ASSERT_EQ(desktop().messages().size(), 1u);
        EXPECT_TRUE(startsWith(desktop().messages()[0], kIniRefused)) << desktop().messages()[0];
        EXPECT_EQ(pakilo::Program().Settings, pakilo::SettingsRecord{});
        EXPECT_EQ(loadedWidths().size(), 1u);
        // A save leaves the file alone and says so.
        editAndClose();
        EXPECT_TRUE(saveFailureShown(desktop().messages()));
    }
}

TEST_F(Faults, AnIconTooLargeToShowIsNotDecoded) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // An icon directory of one entry whose data is a PNG that declares 4096 x 4096.
    std::vector<uint8_t> png = {0, 0,  1, 0,  1, 0, 0, 0,  0, 0, 1,
                                0, 32, 0, 33, 0, 0, 0, 22, 0, 0, 0};
    for (int b : std::initializer_list<int>{0x89, 'P', 'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,
                                            0,    13,  'I',  'H', 'D',  'R',  0,    0,    0x10, 0,
                                            0,    0,   0x10, 0,   8,    6,    0,    0,    0}) {
        png.push_back(static_cast<uint8_t>(b));
    }
    std::vector<uint8_t> big = png;
    big.resize(tk::kIconFileLimit + 1);
    const Case cases[] = {{"a PNG of 4096 x 4096", png}, {"a file over 1 MB", big}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeProgram();
        writeFile("PAKILO.exe", {'M', 'Z'});
        writeFile("PAKILO", {'E', 'L', 'F'});
        writeFile("pic\\a.ico", c.bytes);
        start();
        openDialog();
        EXPECT_EQ(dialog().Picture1.picture(), dialog().icon());
        dialog().Command3.Click();
        const auto shown = desktop().messages();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(startsWith(shown[0], "アイコンを入れ替えできません。")) << shown[0];
        EXPECT_EQ(shown[1], kDone);
    }
}

TEST_F(Faults, PicturesBeyondTheMemoryBudgetAreLeftOutWithOneMessage) {
    makeProgram();
    makePictures("big", 5, 20);
    start();
    // Room for three of the five pictures (20 to 24 pixels wide, 12 high).
    pakilo::Program().pictureMemoryBudget = (20 + 21 + 22) * 12 * sizeof(tk::Pixel);
    loadPictureSet(programFolder() + "\\big\\");
    EXPECT_EQ(loadedWidths(), widths(3, 20));
    ASSERT_EQ(desktop().messages().size(), 1u);
    const std::string m = desktop().messages()[0];
    EXPECT_EQ(m,
              "2枚の画像（f3.bmpから）は、画像のメモリの上限（256 MB）を超えるため読み込みません"
              "でした。\n表示できる画像は3枚です。");
}

// Sixty empty pictures: one message, with the right counts, and the built-in shape stays,
// so the mascot can still be right-clicked.
TEST_F(Faults, ASetOfUnusablePicturesGivesOneMessageAndTheBuiltInShape) {
    for (int i = 0; i < 60; ++i) writeFile("pic\\" + std::to_string(100 + i) + ".bmp", {});
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    ASSERT_FALSE(ended());
    ASSERT_EQ(desktop().messages().size(), 1u);
    const std::string m = desktop().messages()[0];
    EXPECT_TRUE(startsWith(m, "画像が多すぎます。最初の51枚だけを読み込みます（9枚は")) << m;
    EXPECT_TRUE(contains(m, "次の51枚の画像は使えません。")) << m;
    EXPECT_TRUE(contains(m, "・100.bmp: ")) << m;
    EXPECT_TRUE(contains(m, "ほか36枚。")) << m;
    EXPECT_TRUE(contains(m, "表示できる画像は0枚です。")) << m;
    desktop().advance(2000);
    EXPECT_EQ(form1().width(), 480);
    EXPECT_EQ(desktop().shapeOf(form1()).size(), 116u);
}

TEST_F(Faults, ASwitchToASetWithNothingToShowKeepsTheOldSet) {
    makeProgram();
    for (int i = 0; i < 3; ++i) {
        writePicture("flat\\" + std::to_string(i) + ".bmp", tk::Image(9, 9, tk::rgb(0, 0, 0)));
    }
    writeIni("flat\\PAKILO.ini", {"[DATA]", "PATN=2", "TIME=70"});
    start();
    desktop().advance(300);
    openDialog();
    ASSERT_TRUE(pickFolder("\\flat"));
    const auto shown = desktop().messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(contains(shown[0], "表示できる画像は0枚です。")) << shown[0];
    EXPECT_EQ(shown[1], "表示できる画像がないため、前の画像のままにします。");
    EXPECT_EQ(pakilo::Program().Settings.PICDIR, "\\pic\\");
    EXPECT_EQ(pakilo::Program().Settings.TIME, 100);
    EXPECT_EQ(dialog().Label7.caption(), "\\pic\\");
    EXPECT_EQ(loadedWidths(), (std::vector<int32_t>{12, 12, 12}));
    desktop().advance(500);
    EXPECT_FALSE(desktop().shapeOf(form1()).empty());
    EXPECT_NE(form1().width(), 480);
}

// SIGTERM or SIGHUP on Linux and WM_QUERYENDSESSION on Windows run the session end: what
// the open dialog would save on closing is saved.
TEST_F(Faults, TheSessionEndSavesWhatTheOpenDialogShows) {
    makeProgram();
    start();
    pakilo::Form2& d = openDialog();
    desktop().type(d.Text2(0), "9", 1);
    app().dispatch([] {
        tk::RunSessionEnd();
        tk::End();
    });
    EXPECT_TRUE(ended());
    EXPECT_EQ(iniValue("pic\\PAKILO.ini", "ZUREX"), "9");
}

TEST_F(Faults, ASaveRenewsTheSnapshotSoSwitchingBackIsSaved) {
    makeProgram();
    makePictures("b", 2, 30);
    writeFile("PAKILO.exe", {'M', 'Z'});
    writeFile("PAKILO", {'E', 'L', 'F'});
    start();
    openDialog();
    ASSERT_TRUE(pickFolder("\\b"));
    dialog().Command3.Click();
    ASSERT_EQ(iniValue("PAKILO.ini", "PICDIR"), "\\b\\");
    ASSERT_TRUE(pickFolder("\\pic"));
    desktop().click(dialog().Command1);
    EXPECT_EQ(iniValue("PAKILO.ini", "PICDIR"), "\\pic\\");
}

TEST_F(Faults, ABuildInAFolderThatNeverSavedWritesTheIniFilesItCopies) {
    makePictures("", 2, 10);
    writeFile("PAKILO.exe", {'M', 'Z'});
    writeFile("PAKILO", {'E', 'L', 'F'});
    start();
    openDialog();
    dialog().Command3.Click();
    EXPECT_EQ(desktop().messages(), std::vector<std::string>{kDone});
    EXPECT_EQ(iniValue("配布\\PAKILO_R.ini", "PICDIR"), "\\");
    EXPECT_EQ(iniValue("配布\\PAKILO_R.ini", "TIME"), "500");
}

}  // namespace
