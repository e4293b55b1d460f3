// The settings as the program reads and saves them on a Japanese system: PICDIR in code
// page 932, a PICDIR written without its trailing separator, and folder names the code page
// cannot hold.
#include "app/program.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/program_fixture.h"
#include "toolkit/cp932.h"
#include "toolkit/paths.h"

using pakilo::Program;

namespace {

const char kAskFolder[] = "表示する画像がありません。画像のある下位のフォルダーを指定してください";

class SettingsText : public testsupport::ProgramTest {
  protected:
    // An INI file as a Japanese system writes it: the lines in code page 932.
    void writeCp932Ini(const std::string& rel, const std::vector<std::string>& lines) {
        // Each line is converted by itself, ends in CR LF and goes out as raw bytes, so the disk
        // holds code page 932 whatever encoding the literals have.
        std::string text;
        for (const auto& l : lines) text += tk::ToCp932(l) + "\r\n";
        writeFile(rel, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(SettingsText, AJapanesePicdirInCodePage932FindsItsFolder) {
    writeFigure("ペンギン\\a.bmp");
    writeCp932Ini("PAKILO.ini", {"[DATA]", "PICDIR=\\ペンギン\\", "VERINF=ペンギンです"});
    writeCp932Ini("ペンギン\\PAKILO.ini", {"[DATA]", "PATN=1", "TIME=300"});
    start();
    ASSERT_FALSE(ended());
    EXPECT_TRUE(desktop().messages().empty());
    EXPECT_EQ(Program().Settings.PICDIR, "\\ペンギン\\");
    EXPECT_EQ(Program().Settings.VERINF, "ペンギンです");
    // 300 stands only in the INI inside ペンギン, so reading it back shows that the decoded PICDIR led
    // to the right folder and not merely that the text looks right.
    EXPECT_EQ(Program().Settings.TIME, 300);
    EXPECT_TRUE(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.exists(1000));
}

TEST_F(SettingsText, APicdirWithoutItsTrailingSeparatorNamesTheFolder) {
    writeFigure("pic\\a.bmp");
    writeFigure("picf0.bmp");  // what a plain concatenation would wrongly read
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic", "ZUREX=1"});
    writeIni("pic\\PAKILO.ini", {"[DATA]", "PATN=1", "TIME=300"});
    start();
    ASSERT_FALSE(ended());
    EXPECT_EQ(Program().Settings.PICDIR, "\\pic");  // kept as the user wrote it
    EXPECT_EQ(Program().Settings.TIME, 300);        // from pic\PAKILO.ini
    EXPECT_EQ(Program().Settings.PATN, 1.0f);
    // Joined without a separator, \pic and f0.bmp would spell the path of the decoy file. One
    // entry named a.bmp means the listing was taken inside the folder.
    EXPECT_EQ(form1().File1.listCount(), 1);
    EXPECT_EQ(form1().File1.list(0), "a.bmp");
    // PictureFolder supplies the separator that the stored PICDIR still lacks, so a path has to be
    // built through it and not by joining the strings.
    EXPECT_EQ(pakilo::PictureFolder(Program().Settings), programFolder() + "\\pic\\");
}

TEST_F(SettingsText, AChosenFolderTheCodePageCannotHoldEndsTheProgramWithoutSaving) {
    writeFigure("한국\\a.bmp");
    // The answer has to be queued before start(), because the question comes up during start-up:
    // the only picture lies in a subfolder and no INI names it.
    desktop().queueFolderChoice(programFolder() + "\\한국");
    start();
    EXPECT_TRUE(ended());
    const auto messages = desktop().messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kAskFolder);
    EXPECT_EQ(messages[1],
              pakilo::UnsavableFolderMessage(tk::DisplayPath(programFolder() + "\\한국")));
    // The line before compares against the same function that builds the message, so this one
    // checks separately that each offending character is named.
    EXPECT_NE(messages[1].find("「한」「국」"), std::string::npos) << messages[1];
    EXPECT_FALSE(exists("PAKILO.ini"));
    EXPECT_FALSE(exists("한국\\PAKILO.ini"));
}

class SettingsTextDialog : public testsupport::DialogTest {};

TEST_F(SettingsTextDialog, TheComboRefusesAFolderTheCodePageCannotHoldAndTakesAJapaneseOne) {
    // The last argument is the width of the first picture and the next ones are one wider each, so
    // 20 gives 20 and 21. Different starting widths tell which folder is loaded.
    makePictures("pic", 2, 20);
    makePictures("한국", 2, 40);
    makePictures("ペンギン", 3, 30);
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    pakilo::Form2& d = openDialog();
    const std::vector<std::string> offered = {d.Combo1.list(0), d.Combo1.list(1), d.Combo1.list(2),
                                              d.Combo1.list(3)};
    EXPECT_EQ(offered, (std::vector<std::string>{"\\", "\\pic", "\\ペンギン", "\\한국"}));

    // The result only says that the pick could be made. It is true here although the program
    // refuses the folder, and the checks below show that the previous state stays in place.
    ASSERT_TRUE(pickFolder("\\한국"));
    EXPECT_EQ(desktop().messages(),
              std::vector<std::string>{pakilo::UnsavableFolderMessage("\\한국")});
    EXPECT_EQ(Program().Settings.PICDIR, "\\pic\\");
    EXPECT_EQ(d.Combo1.text(), "\\pic");
    EXPECT_EQ(d.Label7.caption(), "\\pic\\");
    EXPECT_EQ(loadedWidths(), (std::vector<int32_t>{20, 21}));
    EXPECT_EQ(form1().File1.listCount(), 2);
    EXPECT_EQ(Program().ActiveDialog, 1);
    EXPECT_TRUE(form1().visible());
    EXPECT_TRUE(form1().Timer1.timerEnabled());

    ASSERT_TRUE(pickFolder("\\ペンギン"));
    // The setting gets a trailing separator, while the combo text in the next check goes without
    // it.
    EXPECT_EQ(Program().Settings.PICDIR, "\\ペンギン\\");
    EXPECT_EQ(d.Combo1.text(), "\\ペンギン");
    EXPECT_EQ(loadedWidths(), (std::vector<int32_t>{30, 31, 32}));
    desktop().close(dialog());
    // Saved as a Japanese system saves it: in code page 932.
    EXPECT_NE(readFile("PAKILO.ini").find(tk::ToCp932("PICDIR=\\ペンギン\\\r\n")),
              std::string::npos);
}

}  // namespace
