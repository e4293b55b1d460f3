// Faults of the file system under a running program: a read-only INI, a full disk, pictures
// that vanish. Each gives a clear message or the documented behaviour, the program keeps
// running, and no file the user made is lost or left half-written.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "app/load_picture_set.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/program_fixture.h"

namespace {

class Faults : public testsupport::ProgramTest {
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

TEST_F(Faults, APictureThatVanishesDuringTheLoadIsReportedAndSkipped) {
    makeProgram();
    bool removed = false;
    desktop().onYield = [&] {
        if (!removed) {
            removed = true;
            std::filesystem::remove(path("pic\\1.bmp"));
        }
    };
    start();
    ASSERT_FALSE(ended());
    const auto messages = desktop().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("1.bmp"), std::string::npos);
    // The two pictures that remain are frames 0 and 1, without a gap.
    auto& pictures = tk::Ref<pakilo::frm_RGN_Picture>().pPicture;
    EXPECT_EQ(pictures.indices(),
              (std::vector<int16_t>{0, pakilo::kFirstPictureSlot, pakilo::kFirstPictureSlot + 1}));
    desktop().advance(1000);
    EXPECT_FALSE(ended());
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

}  // namespace
