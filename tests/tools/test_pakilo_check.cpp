// pakilo-check run as a set maker runs it, on the fixtures of tests/data/check and on
// folders made here, and compared with what the mascot itself makes of the same pictures.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "region/picture_holder.h"
#include "region/picture_scan.h"
#include "region/region_store.h"
#include "tests/support/bmp.h"
#include "tests/support/program_fixture.h"
#include "tests/tools/json_reader.h"
#include "toolkit/picture.h"
#include "tools/pakilo-check/art_codec.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Json;
using testsupport::JsonReader;

const fs::path kData = fs::path(PAKILO_TEST_DATA) / "check";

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

// Runs the tool; stdout goes to outRedirect when one is given (a shell redirection target).
ToolRun runTool(const std::vector<std::string>& args, const std::string& outRedirect = "") {
    const fs::path errFile =
        fs::temp_directory_path() / ("pakilo-check-err-" + std::to_string(::getpid()));
    std::string cmd = quoted(PAKILO_CHECK_EXE);
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += " 2>" + quoted(errFile.string());
    if (!outRedirect.empty()) cmd += " >" + quoted(outRedirect);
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
    fs::remove(errFile);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(row.substr(start, tab - start));
    out.push_back(row.substr(start));
    return out;
}

std::string recordBytes(const pakilo::RegionRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.dataSize());
}

std::vector<uint8_t> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder below the temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("pakilo-check-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

Json readJson(const std::string& text) {
    const std::optional<Json> j = JsonReader::Read(text);
    EXPECT_TRUE(j.has_value()) << "not valid JSON:\n" << text;
    return j.value_or(Json{});
}

TEST(PakiloCheck, ListsTheFolderInFrameOrderUnderAHeader) {
    const ToolRun r = runTool({(kData / "set").string()});
    EXPECT_EQ(r.exitCode, 1);  // the garbage file is not usable
    const std::vector<std::string> expected = {
        "frame\tfile\tsize\tkey\trectangles\tproblems",
        "1\ta_rgb24.bmp\t7x5\t#FF00FF\t5\tok",
        "2\tb_rgb24_topdown.bmp\t7x5\t#FF00FF\t5\tok",
        "3\tc_pal8.bmp\t7x5\t#FF00FF\t5\tok",
        "4\td_pal8_topdown.bmp\t7x5\t#FF00FF\t5\tok",
        // The transparent top-left pixel takes the tool's default colour; being transparent
        // it is no corner of art, whatever the other pictures' key.
        "5\te_transparent.gif\t7x5\t#F0F0F0\t5\tok",
        // A JPEG's corner a step off the others' key is still a key.
        "6\tf_block.JPG\t32x24\t#FF00FE\t1\tok",
        "7\tg_garbage.bmp\t-\t-\t-\tunreadable: BMP、GIF、JPEG のどの画像でもありません",
        "7 pictures, 6 usable",
    };
    EXPECT_EQ(lines(r.out), expected);
    EXPECT_EQ(r.err, "");
}

// Each fixture set hides one problem next to pictures without one: the JSON names exactly
// that problem, on exactly that picture.
TEST(PakiloCheck, JsonNamesExactlyTheProblemsOfEachSet) {
    using Codes = std::vector<std::string>;
    struct Case {
        std::string folder;
        std::vector<std::pair<std::string, Codes>> pictures;  // in frame order
        std::vector<std::string> skipped;
        Codes setProblems;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"problems/clean", {{"01.bmp", {}}, {"02.bmp", {}}}, {}, {}, 0},
        {"problems/unreadable", {{"01.bmp", {}}, {"02.bmp", {"unreadable"}}}, {}, {}, 1},
        {"dithered", {{"dither.bmp", {"too-complex"}}}, {}, {}, 1},
        {"problems/empty-outline",
         {{"01.bmp", {}}, {"02.bmp", {"empty-outline"}}, {"03.bmp", {"empty-outline"}}},
         {},
         {},
         1},
        {"problems/key-differs",
         {{"01.bmp", {}}, {"02.bmp", {}}, {"03.bmp", {"key-differs"}}},
         {},
         {},
         1},
        {"problems/key-not-exact", {{"01.jpg", {"key-not-exact"}}, {"02.jpg", {}}}, {}, {}, 1},
        {"problems/first-frame-only",
         {{"still.gif", {}}, {"walk.gif", {"first-frame-only"}}},
         {},
         {},
         1},
        // A PNG under a BMP's name is a picture of the set, and one the mascot cannot read.
        {"problems/not-a-frame-format",
         {{"01.bmp", {}}, {"png-named.bmp", {"unreadable"}}},
         {"art.png", "art.webp", "scan.tif"},
         {},
         1},
        // Every picture is usable, in an order nobody meant.
        {"problems/name-order",
         {{"frame1.bmp", {}}, {"frame10.bmp", {}}, {"frame2.bmp", {}}},
         {},
         {"name-order"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const ToolRun r = runTool({"--json", (kData / c.folder).string()});
        EXPECT_EQ(r.exitCode, c.exitCode);
        const Json j = readJson(r.out);
        EXPECT_EQ(j.keys(),
                  (std::vector<std::string>{"folder", "pictures", "skipped", "problems"}));
        EXPECT_EQ(j["folder"].text, (kData / c.folder).string());
        ASSERT_EQ(j["pictures"].items.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const Json& p = j["pictures"].items[i];
            SCOPED_TRACE(c.pictures[i].first);
            EXPECT_EQ(p.keys(), (std::vector<std::string>{"file", "width", "height", "key",
                                                          "rectangles", "usable", "problems"}));
            EXPECT_EQ(p["file"].text, c.pictures[i].first);
            EXPECT_EQ(p["problems"].strings(), c.pictures[i].second);
            EXPECT_EQ(p["usable"].boolean, c.pictures[i].second.empty());
        }
        std::vector<std::string> skipped;
        for (const Json& s : j["skipped"].items) {
            skipped.push_back(s["file"].text);
            EXPECT_EQ(s["problems"].strings(), Codes{"not-a-frame-format"});
        }
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(j["problems"].strings(), c.setProblems);
        // The rows name the same problems in words, and no problem where there is none.
        const ToolRun rows = runTool({(kData / c.folder).string()});
        EXPECT_EQ(rows.exitCode, c.exitCode);
        const auto rowLines = lines(rows.out);
        ASSERT_GE(rowLines.size(), c.pictures.size() + 2);
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const std::vector<std::string> f = fields(rowLines[i + 1]);
            ASSERT_EQ(f.size(), 6u) << rowLines[i + 1];
            EXPECT_EQ(f[1], c.pictures[i].first);
            EXPECT_EQ(f[5] == "ok", c.pictures[i].second.empty()) << f[5];
        }
    }
}

TEST(PakiloCheck, ProblemRowsSayWhatToDo) {
    struct Case {
        std::string folder;
        size_t row;  // of the output, the header being 0
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"dithered", 1, {"5000 rectangles", "at most 2049"}},
        {"problems/empty-outline", 2, {"invisible", "#FF00FF"}},
        {"problems/key-differs", 3, {"box", "#C81E1E", "#FF00FF"}},
        {"problems/key-not-exact", 1, {"pixels lie near the key colour #FF00FF", "BMP or GIF"}},
        {"problems/first-frame-only", 2, {"only the first of its 3 frames"}},
        {"problems/not-a-frame-format", 3, {"art.png", "skipped", "PNG", "--convert"}},
        {"problems/name-order", 4, {"frame10.bmp plays before frame2.bmp", "zeros"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto out = lines(runTool({(kData / c.folder).string()}).out);
        ASSERT_GT(out.size(), c.row);
        for (const std::string& w : c.words)
            EXPECT_NE(out[c.row].find(w), std::string::npos) << out[c.row];
    }
}

TEST(PakiloCheck, ExitCodesForGoodBadAndWrongUse) {
    TempDir good;
    fs::copy_file(kData / "set" / "a_rgb24.bmp", good / "one.bmp");
    const std::string g = good.path().string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string lastLine;  // of stdout; "" when nothing is written there
        std::string redirect = "";
    };
    const std::vector<Case> cases = {
        {{g}, 0, "1 picture, 1 usable"},
        {{"--json", g}, 0, " \"problems\": []}"},
        {{"--", g}, 0, "1 picture, 1 usable"},
        {{(kData / "dithered").string()}, 1, "1 picture, 0 usable"},
        {{}, 2, ""},
        {{"--frobnicate", g}, 2, ""},
        {{g, g}, 2, ""},
        {{"--background", "red", g}, 2, ""},
        {{"--rgndata"}, 2, ""},
        {{"--alpha", "300", "--convert", g, g + "-x"}, 2, ""},
        {{"--json", "--sheet", "x.png", g}, 2, ""},
        {{(good / "missing").string()}, 2, ""},
        // The output cannot be written: a report nobody sees is an error.
        {{g}, 2, "", "/dev/full"},
        {{"--json", g}, 2, "", "/dev/full"},
        {{"--rgndata", (good / "one.bmp").string()}, 2, "", "/dev/full"},
        {{"--sheet", (good / "no" / "such" / "folder.png").string(), g}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined + c.redirect);
        const ToolRun r = runTool(c.args, c.redirect);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const auto out = lines(r.out);
        EXPECT_EQ(out.empty() ? "" : out.back(), c.lastLine);
        if (c.exitCode == 2) {
            EXPECT_NE(r.err, "");
        }
    }
    EXPECT_NE(runTool({}).err.find("usage: pakilo-check"), std::string::npos);
}

TEST(PakiloCheck, MoreThanFiftyOnePicturesAreNotLoaded) {
    TempDir dir;
    for (int i = 0; i < 53; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.bmp", i);
        fs::copy_file(kData / "set" / "a_rgb24.bmp", dir / name);
    }
    const ToolRun r = runTool({dir.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 55u);
    EXPECT_EQ(out.back(),
              "53 pictures, 51 usable; more than 51: only the first 51 are loaded, 2 left out");
    const Json j = readJson(runTool({"--json", dir.path().string()}).out);
    ASSERT_EQ(j["pictures"].items.size(), 53u);
    for (size_t i = 0; i < 53; ++i) {
        EXPECT_EQ(j["pictures"].items[i]["problems"].strings(),
                  i < 51 ? std::vector<std::string>{} : std::vector<std::string>{"not-loaded"})
            << i;
    }
}

// Names may hold anything a file system allows; a row stays one row of six fields, and a
// Linux path with "\" in a folder's name is the folder the user means. A picture whose own
// name holds "\" is not listed: the mascot never loads such a name, which joined to its
// folder would name a file elsewhere.
TEST(PakiloCheck, NamesAndPathsAreTakenAsTheyAre) {
    TempDir root;
    const fs::path dir = root / "sets\\mine -x";
    fs::create_directories(dir);
    const std::vector<std::string> names = {"tab\there.bmp", "new\nline.bmp", "back\\slash.bmp",
                                            "\xE3\x81\x82.bmp"};
    for (const auto& n : names) fs::copy_file(kData / "set" / "a_rgb24.bmp", dir / n);
    const ToolRun r = runTool({"--", dir.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    std::vector<std::string> shown;
    for (size_t i = 1; i <= 3; ++i) {
        const auto f = fields(out[i]);
        ASSERT_EQ(f.size(), 6u) << out[i];
        EXPECT_EQ(f[5], "ok");
        shown.push_back(f[1]);
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"new\\nline.bmp", "tab\\there.bmp", "\xE3\x81\x82.bmp"}));
    const Json j = readJson(runTool({"--json", "--", dir.string()}).out);
    EXPECT_EQ(j["folder"].text, dir.string());
    std::vector<std::string> files;
    for (const Json& p : j["pictures"].items) files.push_back(p["file"].text);
    EXPECT_EQ(files,
              (std::vector<std::string>{"new\nline.bmp", "tab\there.bmp", "\xE3\x81\x82.bmp"}));
    // After "--" an argument that looks like an option is a path.
    const fs::path dashed = root / "--json";
    fs::create_directories(dashed);
    fs::copy_file(kData / "set" / "a_rgb24.bmp", dashed / "a.bmp");
    const ToolRun abs = runTool({"--", dashed.string()});
    EXPECT_EQ(abs.exitCode, 0);
    const ToolRun rgn = runTool({"--rgndata", "--", (dir / "back\\slash.bmp").string()});
    EXPECT_EQ(rgn.exitCode, 0);
    EXPECT_EQ(rgn.out.size(), 32u + 16u * 5u);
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

// An RGBA picture from rows: '.' transparent, letters opaque colours, digits partly
// transparent: '1' alpha 127 (transparent), '2' alpha 128 (opaque). 'M' is opaque magenta,
// the usual key colour, so that the conversion has to choose another.
pakilo_check::RgbaImage rgbaFromRows(const std::vector<std::string>& rows) {
    pakilo_check::RgbaImage img(static_cast<int32_t>(rows[0].size()),
                                static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            uint8_t* p = img.at(x, y);
            if (c == 'M') {
                p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
            } else if (c != '.') {
                p[0] = static_cast<uint8_t>(c * 3);
                p[1] = static_cast<uint8_t>(c * 5);
                p[2] = static_cast<uint8_t>(c * 7);
                p[3] = c == '1' ? 127 : c == '2' ? 128 : 255;
            } else {
                p[0] = 255, p[1] = 255,
                p[2] = 255;  // a transparent pixel's colour counts for nothing
            }
        }
    }
    return img;
}

// The record the mascot stores for a picture whose shape is exactly the pixels with alpha
// of at least threshold, shifted by border.
std::string maskRecord(const pakilo_check::RgbaImage& art, int threshold, int border) {
    tk::Image img(art.width + 2 * border, art.height + 2 * border, tk::rgb(1, 2, 3));
    for (int32_t y = 0; y < art.height; ++y)
        for (int32_t x = 0; x < art.width; ++x)
            if (art.at(x, y)[3] >= threshold) img.at(x + border, y + border) = tk::rgb(9, 9, 9);
    pakilo::RegionRecord record;
    EXPECT_EQ(pakilo::StoreRegion(pakilo::ScanPictureRegion(img), record),
              pakilo::StoreResult::Stored);
    return recordBytes(record);
}

const std::vector<std::pair<std::string, std::vector<std::string>>> kArt = {
    {"walk10.png", {"......", ".AAAA.", ".A22A.", ".AAAA.", "......"}},
    {"walk2.png", {"......", "..MM..", ".BBBB.", "..11..", "......"}},
    {"walk1.png", {"......", ".CC...", ".CCC..", ".CCCC.", ".C..C."}},
};
// The natural order of kArt's names.
const std::vector<size_t> kNatural = {2, 1, 0};

class PakiloCheckAgainstTheMascot : public testsupport::ProgramTest {};

// The mascot started on a copy of the fixture folder: every usable picture's slot record
// must hold exactly the bytes the tool writes for it.
TEST_F(PakiloCheckAgainstTheMascot, RgnDataIsWhatTheMascotStoresForEveryFrame) {
    fs::create_directories(path("pic"));
    for (const auto& e : fs::directory_iterator(kData / "set"))
        fs::copy_file(e.path(), path("pic") / e.path().filename());
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    ASSERT_FALSE(ended());
    // The garbage file is reported and leaves no slot: six frames.
    auto& pictures = tk::Ref<pakilo::frm_RGN_Picture>().pPicture;
    EXPECT_EQ(pictures.ubound(), pakilo::kFirstPictureSlot + 5);

    const ToolRun listing = runTool({path("pic").string()});
    int32_t frame = 0;
    for (const std::string& row : lines(listing.out)) {
        const auto f = fields(row);
        if (f.size() != 6 || f[5] != "ok") continue;
        SCOPED_TRACE(f[1]);
        const ToolRun r = runTool({"--rgndata", (path("pic") / f[1]).string()});
        EXPECT_EQ(r.exitCode, 0);
        const pakilo::RegionRecord* record =
            pakilo::RecordOfSlot(pakilo::kFirstPictureSlot + frame);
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
    fs::create_directories(path("pic"));
    fs::copy_file(gif, path("pic") / "a.gif");
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    desktop().menuColor = tk::rgb(0x10, 0x20, 0x30);
    start();
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>()
                  .pPicture(pakilo::kFirstPictureSlot)
                  .picture()
                  ->image.at(0, 0),
              tk::rgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(plain.out, recordBytes(*pakilo::RecordOfSlot(pakilo::kFirstPictureSlot)));
}

// A folder of RGBA PNGs becomes a set the mascot loads in the natural order of the names,
// each frame cut to the pixels with alpha 128 or more, byte for byte.
TEST_F(PakiloCheckAgainstTheMascot, ConvertedPngsLoadInNaturalOrderWithTheirAlphaAsOutline) {
    TempDir src;
    for (const auto& [name, rows] : kArt)
        writeBytes(src / name, pakilo_check::EncodePng(rgbaFromRows(rows)));
    writeBytes(src / "PAKILO.ini", {'[', 'D', 'A', 'T', 'A', ']', '\r', '\n', 'P', 'A', 'T', 'N',
                                    '=', '1', '\r', '\n'});
    writeBytes(src / "notes.txt", {'h', 'i'});
    const fs::path dst = path("pic");
    const ToolRun r = runTool({"--convert", src.path().string(), dst.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dst))
        written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"00.bmp", "01.bmp", "02.bmp", "PAKILO.ini"}));
    EXPECT_EQ(fileBytes(dst / "PAKILO.ini"), fileBytes(src / "PAKILO.ini"));

    // The tool's own check of the result: every frame usable, one key, and not magenta,
    // which walk2's art has.
    const ToolRun check = runTool({"--json", dst.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    const Json j = readJson(check.out);
    ASSERT_EQ(j["pictures"].items.size(), 3u);
    for (const Json& p : j["pictures"].items) {
        EXPECT_TRUE(p["usable"].boolean) << p["file"].text;
        EXPECT_EQ(p["key"].text, j["pictures"].items[0]["key"].text);
        EXPECT_NE(p["key"].text, "#FF00FF");
    }
    EXPECT_EQ(j["problems"].strings(), std::vector<std::string>{});

    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\"});
    start();
    ASSERT_FALSE(ended());
    for (size_t k = 0; k < kNatural.size(); ++k) {
        const auto& [name, rows] = kArt[kNatural[k]];
        SCOPED_TRACE(name);
        char bmp[32];
        std::snprintf(bmp, sizeof bmp, "%02zu.bmp", k);
        const ToolRun rgn = runTool({"--rgndata", (dst / bmp).string()});
        const std::string expected = maskRecord(rgbaFromRows(rows), 128, 0);
        EXPECT_EQ(rgn.out, expected);
        const pakilo::RegionRecord* record = pakilo::RecordOfSlot(1000 + static_cast<int32_t>(k));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(recordBytes(*record), expected);
    }
}

TEST(PakiloCheckConvert, AlphaThresholdBorderAndGifFrames) {
    // An opaque top-left pixel: every frame gets a transparent border, so the frames stay
    // aligned and the corner is the key.
    TempDir src;
    const std::vector<std::string> corner = {"AA..", "A11.", "...."};
    const std::vector<std::string> plain = {"....", ".22.", "...."};
    writeBytes(src / "a.png", pakilo_check::EncodePng(rgbaFromRows(corner)));
    writeBytes(src / "b.png", pakilo_check::EncodePng(rgbaFromRows(plain)));
    TempDir out;
    const ToolRun r = runTool({"--force", "--convert", src.path().string(), out.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("border"), std::string::npos);
    EXPECT_EQ(runTool({"--rgndata", (out / "00.bmp").string()}).out,
              maskRecord(rgbaFromRows(corner), 128, 1));
    EXPECT_EQ(runTool({"--rgndata", (out / "01.bmp").string()}).out,
              maskRecord(rgbaFromRows(plain), 128, 1));

    // --alpha 127 takes the alpha 127 pixels into the outline too.
    TempDir low;
    EXPECT_EQ(runTool({"--alpha", "127", "--force", "--convert", src.path().string(),
                       low.path().string()})
                  .exitCode,
              0);
    EXPECT_EQ(runTool({"--rgndata", (low / "00.bmp").string()}).out,
              maskRecord(rgbaFromRows(corner), 127, 1));

    // A BMP whose corner is part of the art: cut against the key of the other BMPs, it
    // loses its box, and the border makes its corner the key.
    TempDir boxed;
    const ToolRun b =
        runTool({"--force", "--convert", (kData / "problems" / "key-differs").string(),
                 boxed.path().string()});
    EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
    EXPECT_EQ(
        runTool({"--rgndata", (boxed / "02.bmp").string()}).out,
        maskRecord(rgbaFromRows({"R......", "..RGB..", ".RG.BR.", ".GBRGB.", "...W..."}), 128, 1));

    // An animated GIF gives one frame for each of its pictures, after a still one.
    TempDir frames;
    const ToolRun g =
        runTool({"--force", "--convert", (kData / "problems" / "first-frame-only").string(),
                 frames.path().string()});
    EXPECT_EQ(g.exitCode, 0) << g.out << g.err;
    const Json j = readJson(runTool({"--json", frames.path().string()}).out);
    std::vector<std::string> names;
    for (const Json& p : j["pictures"].items) names.push_back(p["file"].text);
    EXPECT_EQ(names, (std::vector<std::string>{"00.bmp", "01.bmp", "02.bmp", "03.bmp"}));
    // Frame 2 of the walk is a 4 x 3 block at (1, 1).
    tk::Image expected(8, 6, tk::rgb(1, 2, 3));
    for (int32_t y = 1; y <= 3; ++y)
        for (int32_t x = 1; x <= 4; ++x) expected.at(x, y) = tk::rgb(9, 9, 9);
    pakilo::RegionRecord record;
    pakilo::StoreRegion(pakilo::ScanPictureRegion(expected), record);
    EXPECT_EQ(runTool({"--rgndata", (frames / "02.bmp").string()}).out, recordBytes(record));
    for (const auto& e : fs::directory_iterator(frames.path()))
        EXPECT_EQ(e.path().extension(), ".bmp") << e.path();  // no temporary file is left
}

TEST(PakiloCheckConvert, RefusesItsSourceAndAFolderInUse) {
    TempDir src;
    writeBytes(src / "a.png", pakilo_check::EncodePng(rgbaFromRows({"....", ".AA.", "...."})));
    TempDir used;
    writeBytes(used / "mine.txt", {'x'});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--convert", src.path().string(), src.path().string()}, 2, "source folder"},
        {{"--convert", src.path().string(), (src / ".").string()}, 2, "source folder"},
        {{"--convert", src.path().string(), used.path().string()}, 2, "--force"},
        {{"--convert", (src / "none").string(), (used / "x").string()}, 2, "not a folder"},
        {{"--convert", src.path().string()}, 2, "usage"},
        {{"--convert", (kData / "set").string(), (used / "x").string()}, 1, "g_garbage.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    // Nothing was written into the refused folders.
    EXPECT_EQ(std::distance(fs::directory_iterator(src.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(used.path()), fs::directory_iterator()), 1);
    // With --force the folder is written, and what was there stays.
    EXPECT_EQ(runTool({"--force", "--convert", src.path().string(), used.path().string()}).exitCode,
              0);
    EXPECT_TRUE(fs::exists(used / "00.bmp"));
    EXPECT_TRUE(fs::exists(used / "mine.txt"));
}

// Where a picture's pixels are found in the sheet at 1:1.
bool foundAt(const pakilo_check::RgbaImage& sheet, const tk::Image& img, int32_t x0, int32_t y0) {
    const tk::Pixel key = img.at(0, 0);
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            const tk::Pixel p = img.at(x, y);
            if (p == key) continue;
            const uint8_t* s = sheet.at(x0 + x, y0 + y);
            if (s[0] != tk::red(p) || s[1] != tk::green(p) || s[2] != tk::blue(p)) return false;
        }
    }
    return true;
}

size_t timesFound(const pakilo_check::RgbaImage& sheet, const tk::Image& img) {
    size_t n = 0;
    for (int32_t y = 0; y + img.height <= sheet.height; ++y)
        for (int32_t x = 0; x + img.width <= sheet.width; ++x)
            n += foundAt(sheet, img, x, y) ? 1 : 0;
    return n;
}

// Whether bytes are a PNG file whose chunks are whole, each with the right CRC, from IHDR
// to IEND; a decoder alone would take a file with damaged chunks.
bool wellFormedPng(const std::vector<uint8_t>& b) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin())) return false;
    auto crc32 = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [&b](size_t at) {
        return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 |
               b[at + 3];
    };
    size_t at = 8;
    bool first = true;
    while (at + 12 <= b.size()) {
        const uint32_t len = be32(at);
        if (b.size() - at - 12 < len) return false;
        const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (first && type != "IHDR") return false;
        first = false;
        if (crc32(b.data() + at + 4, len + 4) != be32(at + 8 + len)) return false;
        at += 12 + len;
        if (type == "IEND") return at == b.size();
    }
    return false;
}

pakilo_check::RgbaImage readPng(const fs::path& p) {
    std::vector<pakilo_check::RgbaImage> frames;
    std::string why;
    const std::vector<uint8_t> bytes = fileBytes(p);
    EXPECT_TRUE(wellFormedPng(bytes)) << p;
    EXPECT_EQ(pakilo_check::RecogniseArt(bytes), pakilo_check::ArtFormat::Png);
    EXPECT_TRUE(pakilo_check::DecodeArtFrames(bytes, frames, why)) << why;
    return frames.empty() ? pakilo_check::RgbaImage{} : std::move(frames[0]);
}

TEST(PakiloCheckSheet, EveryFrameAtOneToOneAndLargeOnesScaledDown) {
    TempDir out;
    const ToolRun r =
        runTool({"--sheet", (out / "clean.png").string(), (kData / "problems/clean").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const pakilo_check::RgbaImage sheet = readPng(out / "clean.png");
    EXPECT_GT(sheet.width, 2 * 7);
    EXPECT_LE(sheet.width, 1200);
    // The figure of both frames, pixel for pixel, and its key colour nowhere.
    tk::Image figure;
    ASSERT_TRUE(tk::DecodePicture(fileBytes(kData / "set" / "a_rgb24.bmp"), 0, figure).ok);
    EXPECT_EQ(timesFound(sheet, figure), 2u);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        ASSERT_FALSE(sheet.rgba[i] == 255 && sheet.rgba[i + 1] == 0 && sheet.rgba[i + 2] == 255);
        ASSERT_EQ(sheet.rgba[i + 3], 255);
    }

    // A frame of 1000 x 600 is scaled to 256 x 153 and the sheet stays narrow.
    TempDir big;
    tk::Image large(1000, 600, tk::rgb(255, 0, 255));
    for (int32_t y = 100; y < 500; ++y)
        for (int32_t x = 200; x < 800; ++x) large.at(x, y) = tk::rgb(20, 90, 200);
    writeBytes(big / "01.bmp", testsupport::EncodeBmp24(large));
    EXPECT_EQ(runTool({"--sheet", (out / "big.png").string(), big.path().string()}).exitCode, 0);
    const pakilo_check::RgbaImage scaled = readPng(out / "big.png");
    EXPECT_LT(scaled.width, 600);
    EXPECT_LT(scaled.height, 400);
    // The frame drawn at 256 x 153 (1000 x 600 scaled by 256 / 1000): the box around its
    // checkerboard and art, which are the only white and blue pixels of the sheet.
    int32_t left = scaled.width, top = scaled.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < scaled.height; ++y) {
        for (int32_t x = 0; x < scaled.width; ++x) {
            const uint8_t* p = scaled.at(x, y);
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            const bool checker = p[0] == 0xC8 && p[1] == 0xC8 && p[2] == 0xC8;
            const bool art = p[0] == 20 && p[1] == 90 && p[2] == 200;
            if (!white && !checker && !art) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(right - left + 1, 256);
    EXPECT_EQ(bottom - top + 1, 153);
    // The blue block at its scaled size, 154 x 102 pixels: count its pixels.
    size_t blue = 0;
    for (size_t i = 0; i < scaled.rgba.size(); i += 4)
        blue += scaled.rgba[i] == 20 && scaled.rgba[i + 1] == 90 && scaled.rgba[i + 2] == 200;
    EXPECT_NEAR(static_cast<double>(blue), 154.0 * 102.0, 400.0);

    // Problems make the exit status as the check does, and the sheet is still drawn.
    EXPECT_EQ(
        runTool({"--sheet", (out / "p.png").string(), (kData / "problems/key-differs").string()})
            .exitCode,
        1);
    EXPECT_GT(readPng(out / "p.png").width, 0);
}

}  // namespace
