// pakilo-check on picture folders: its rows, exit codes and region data, against what the
// mascot makes of the same files.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "region/picture_holder.h"
#include "region/region_store.h"
#include "tests/support/program_fixture.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(PAKILO_TEST_DATA) / "check";

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun runTool(const std::vector<std::string>& args) {
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("pakilo-check-err-" + std::to_string(::getpid()));
    std::string cmd = quoted(PAKILO_CHECK_EXE);
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += " 2>" + quoted(errFile.string());
    ToolRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(errFile);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string recordBytes(const pakilo::RegionRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.dataSize());
}

TEST(PakiloCheck, ListsTheFolderInFrameOrderWithOneVerdictPerPicture) {
    const ToolRun r = runTool({(kData / "set").string()});
    EXPECT_EQ(r.exitCode, 1);  // the garbage file is not usable
    const std::vector<std::string> expected = {
        "a_rgb24.bmp\t7x5\t#FF00FF\t5\tok",
        "b_rgb24_topdown.bmp\t7x5\t#FF00FF\t5\tok",
        "c_pal8.bmp\t7x5\t#FF00FF\t5\tok",
        "d_pal8_topdown.bmp\t7x5\t#FF00FF\t5\tok",
        // The transparent top-left pixel takes the menu colour of the scan surface.
        "e_transparent.gif\t7x5\t#F0F0F0\t5\tok",
        "f_block.JPG\t32x24\t#FF00FE\t1\tok",
        "g_garbage.bmp\t-\t-\t-\tunreadable: BMP、GIF、JPEG のどの画像でもありません",
        "7 pictures, 6 usable",
    };
    EXPECT_EQ(lines(r.out), expected);
    EXPECT_EQ(r.err, "");
}

TEST(PakiloCheck, ExitCodesForGoodBadAndWrongUse) {
    namespace fs = std::filesystem;
    const fs::path good =
        fs::temp_directory_path() / ("pakilo-check-good-" + std::to_string(::getpid()));
    fs::create_directories(good);
    fs::copy_file(kData / "set" / "a_rgb24.bmp", good / "one.bmp",
                  fs::copy_options::overwrite_existing);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string lastLine;  // of stdout; "" when nothing is written there
    };
    const std::vector<Case> cases = {
        {{good.string()}, 0, "1 picture, 1 usable"},
        {{(kData / "dithered").string()}, 1, "1 picture, 0 usable"},
        {{}, 2, ""},
        {{"--frobnicate", good.string()}, 2, ""},
        {{good.string(), good.string()}, 2, ""},
        {{"--background", "red", good.string()}, 2, ""},
        {{"--rgndata"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const auto out = lines(r.out);
        EXPECT_EQ(out.empty() ? "" : out.back(), c.lastLine);
        if (c.exitCode == 2) {
            EXPECT_NE(r.err.find("usage: pakilo-check"), std::string::npos);
        }
    }
    EXPECT_EQ(lines(runTool({(kData / "dithered").string()}).out).front(),
              "dither.bmp\t100x100\t#000000\t5000\ttoo large");
    fs::remove_all(good);
}

TEST(PakiloCheck, MoreThanFiftyOnePicturesAreNotedAndFail) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("pakilo-check-many-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 0; i < 53; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.bmp", i);
        fs::copy_file(kData / "set" / "a_rgb24.bmp", dir / name,
                      fs::copy_options::overwrite_existing);
    }
    const ToolRun r = runTool({dir.string()});
    EXPECT_EQ(r.exitCode, 1);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 54u);
    EXPECT_EQ(out.back(),
              "53 pictures, 51 usable; more than 51: only the first 51 are loaded, 2 left out");
    fs::remove_all(dir);
}

TEST(PakiloCheck, RgnDataOfAnUnusablePictureIsNothingAndAReason) {
    for (const char* f : {"set/g_garbage.bmp", "dithered/dither.bmp", "set/missing.bmp"}) {
        SCOPED_TRACE(f);
        const ToolRun r = runTool({"--rgndata", (kData / f).string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
    EXPECT_NE(
        runTool({"--rgndata", (kData / "dithered/dither.bmp").string()}).err.find("too large"),
        std::string::npos);
}

// The mascot started on a copy of the fixture folder: every usable picture's slot record
// must hold exactly the bytes the tool writes for it.
class PakiloCheckAgainstTheMascot : public testsupport::ProgramTest {};

TEST_F(PakiloCheckAgainstTheMascot, RgnDataIsWhatTheMascotStoresForEveryFrame) {
    namespace fs = std::filesystem;
    fs::create_directories(path("pic"));
    for (const auto& e : fs::directory_iterator(kData / "set"))
        fs::copy_file(e.path(), path("pic") / e.path().filename());
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    ASSERT_FALSE(ended());
    // The garbage file is reported and leaves no slot: six frames.
    auto& pictures = tk::Ref<pakilo::frm_RGN_Picture>().pPicture;
    EXPECT_EQ(pictures.ubound(), 1005);

    const ToolRun listing = runTool({path("pic").string()});
    int32_t frame = 0;
    for (const std::string& row : lines(listing.out)) {
        const size_t tab = row.find('\t');
        if (tab == std::string::npos || row.substr(row.rfind('\t') + 1) != "ok") continue;
        const std::string name = row.substr(0, tab);
        SCOPED_TRACE(name);
        const ToolRun r = runTool({"--rgndata", (path("pic") / name).string()});
        EXPECT_EQ(r.exitCode, 0);
        const pakilo::RegionRecord* record = pakilo::RecordOfSlot(1000 + frame);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(r.out, recordBytes(*record));
        EXPECT_EQ(r.out.size(), 32u + 16u * record->nCount());
        ++frame;
    }
    EXPECT_EQ(frame, 6);
}

TEST_F(PakiloCheckAgainstTheMascot, TransparentGifTakesTheBackgroundItIsGiven) {
    const std::string gif = (kData / "set" / "e_transparent.gif").string();
    const ToolRun plain = runTool({"--rgndata", gif});
    const ToolRun dark = runTool({"--background", "#102030", "--rgndata", gif});
    EXPECT_EQ(plain.exitCode, 0);
    // The outline follows the key colour, whatever colour the transparent pixels take.
    EXPECT_EQ(dark.out, plain.out);
    const ToolRun row = runTool({"--background", "#102030", (kData / "set").string()});
    EXPECT_NE(row.out.find("e_transparent.gif\t7x5\t#102030\t5\tok"), std::string::npos);

    // Whatever the desktop's menu colour, the mascot gives them the tool's default colour
    // and stores the same record.
    std::filesystem::create_directories(path("pic"));
    std::filesystem::copy_file(gif, path("pic") / "a.gif");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    desktop().menuColor = tk::rgb(0x10, 0x20, 0x30);
    start();
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture(1000).picture()->image.at(0, 0),
              tk::rgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(plain.out, recordBytes(*pakilo::RecordOfSlot(1000)));
}

}  // namespace
