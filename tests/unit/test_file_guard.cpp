// The guards for files from outside: listed names, paths that must stay in their folder,
// plain files within a size limit, writes through links.
#include "toolkit/file_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/unit/scratch_folder.h"
#include "toolkit/files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// A name is refused when it is empty, is exactly "." or "..", or holds either separator, even at
// its end. Dots alone do no harm: "..bmp" is an ordinary name.
TEST(FileGuard, OnlyPlainNamesCanBeJoinedToTheirFolder) {
    const std::pair<const char*, bool> cases[] = {
        {"a.bmp", true},      {"配布(pic)", true},
        {"..bmp", true},      {"", false},
        {".", false},         {"..", false},
        {"..\\a.bmp", false}, {"..\\..\\..\\evil.bmp", false},
        {"a/b.bmp", false},   {"pic\\", false},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(tk::IsPlainName(name), plain) << name;
}

// A 32-bit bitmap of that size has 16,777,216 x 4 = 67,108,864 bytes of pixels, plus 54 bytes of
// headers and up to 1024 for a colour table. For GIF the bound is 1.5 bytes a pixel, since its
// codes are at most 12 bits long. The mixed-case names show that the case of the extension does
// not matter.
TEST(FileGuard, TheSizeLimitsAllowEveryPictureOfAtMost4096Square) {
    const uint64_t pixels = 4096ull * 4096;
    EXPECT_GE(tk::PictureFileLimit("a.BMP"), pixels * 4 + 54 + 1024);
    EXPECT_LT(tk::PictureFileLimit("a.bmp"), pixels * 4 + 1024 * 1024);
    EXPECT_GE(tk::PictureFileLimit("a.gif"), pixels * 3 / 2);
    EXPECT_LT(tk::PictureFileLimit("a.gif"), tk::PictureFileLimit("a.bmp"));
    EXPECT_EQ(tk::PictureFileLimit("a.JPEG"), tk::PictureFileLimit("a.jpg"));
    EXPECT_EQ(tk::kIniFileLimit, 1024u * 1024u);
}

class FileGuardFiles : public ::testing::Test {
  protected:
    // The parent folders are made first because a stream does not create them. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    void write(const std::string& name, const std::string& bytes) {
        fs::create_directories(folder.nativeOf(name).parent_path());
        std::ofstream(folder.nativeOf(name), std::ios::binary) << bytes;
    }
    fixtures::ScratchFolder folder;
};

TEST_F(FileGuardFiles, APathStaysInsideItsFolderOnlyWhenItsLinksDo) {
    write("set\\a.bmp", "x");
    write("outside.bmp", "x");
    struct Case {
        const char* path;
        bool inside;
    };
    // A file need not exist to count as inside, and ".." is judged by where it leads. The "setx"
    // row catches a comparison that only looks at the first letters of the path.
    std::vector<Case> cases = {
        {"set\\a.bmp", true},
        {"set\\missing.bmp", true},
        {"set\\sub\\..\\a.bmp", true},
        {"set\\..\\outside.bmp", false},
        {"set", false},  // the folder itself is no file in it
        {"setx\\a.bmp", false},
    };
#ifndef _WIN32
    // One link leads out and one stays, the latter with a target relative to its own folder. The
    // third leads up to the parent, so a path through it is inside only if it comes back into
    // "set".
    fs::create_symlink(folder.nativeOf("outside.bmp"), folder.nativeOf("set\\out.bmp"));
    fs::create_symlink("a.bmp", folder.nativeOf("set\\in.bmp"));
    fs::create_directory_symlink(folder.native(), folder.nativeOf("set\\up"));
    cases.push_back({"set\\out.bmp", false});
    cases.push_back({"set\\in.bmp", true});
    cases.push_back({"set\\up\\outside.bmp", false});
    cases.push_back({"set\\up\\set\\a.bmp", true});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(tk::ResolvesInside(folder.path("set"), folder.path(c.path)), c.inside) << c.path;
    }
    // With the last argument true the folder itself counts as inside, unlike the "set" row above.
    EXPECT_TRUE(tk::ResolvesInside(folder.path("set"), folder.path("set"), true));
    EXPECT_TRUE(tk::ResolvesInside(folder.path("set") + "\\", folder.path("set\\a.bmp")));
}

// The limit is 100 bytes and is inclusive: 100 are read and 101 refused. Reading and the check
// without reading must agree on each file.
TEST_F(FileGuardFiles, OnlyPlainFilesWithinTheLimitAreRead) {
    write("small.ini", "[DATA]\r\n");
    write("exact.ini", std::string(100, 'x'));
    write("over.ini", std::string(101, 'x'));
    fs::create_directories(folder.nativeOf("folder.ini"));
    struct Case {
        std::string name;
        bool ok;
        const char* reason;  // a part of the reason
    };
    std::vector<Case> cases = {
        {"small.ini", true, ""},
        {"exact.ini", true, ""},
        {"over.ini", false, "大きすぎる"},
        {"folder.ini", false, "普通のファイルではない"},
        {"missing.ini", false, "見つかりません"},
    };
#ifndef _WIN32
    // Opening a FIFO to read waits for a writer, so the kind of file has to be known before it is
    // opened or the test would hang. /dev/zero has no end and reports no length, so a size check
    // alone would let it through.
    ASSERT_EQ(mkfifo(folder.nativeOf("fifo.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder.nativeOf("zero.ini"));
    fs::create_symlink("small.ini", folder.nativeOf("link.ini"));
    cases.push_back({"fifo.ini", false, "普通のファイルではない"});
    cases.push_back({"zero.ini", false, "普通のファイルではない"});
    cases.push_back({"link.ini", true, ""});
#endif
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        const tk::Status read = tk::ReadPlainFile(folder.path(c.name), 100, bytes);
        EXPECT_EQ(read.ok, c.ok) << c.name << ": " << read.reason;
        EXPECT_EQ(tk::CheckPlainFile(folder.path(c.name), 100).ok, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
            EXPECT_NE(read.reason.find(c.name), std::string::npos) << read.reason;
            EXPECT_TRUE(bytes.empty());
        }
    }
}

// A sparse file of gigabytes costs nothing to make and must cost nothing to refuse.
TEST_F(FileGuardFiles, AGiantSparseFileIsRefusedWithoutReadingIt) {
    write("huge.bmp", "BM");
    // The shift gives 6 x 1024 MB = 6144 MB, the figure the reason must show. The ull suffix is
    // needed because the value does not fit in 32 bits.
    fs::resize_file(folder.nativeOf("huge.bmp"), 6ull << 30);
    std::vector<uint8_t> bytes;
    const tk::Status read =
        tk::ReadPlainFile(folder.path("huge.bmp"), tk::PictureFileLimit("huge.bmp"), bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.reason.find("6144 MB"), std::string::npos) << read.reason;
    EXPECT_TRUE(bytes.empty());
}

#ifndef _WIN32
// Follows two links, PAKILO.ini to mid.ini to real/PAKILO.ini. Renaming a new file over the first
// path would replace the link and leave the real file old, so the write needs the final path. A
// path that does not exist yet is its own target, while a link to nothing is refused.
TEST_F(FileGuardFiles, AWriteGoesToTheFileAtTheEndOfTheLinks) {
    write("real\\PAKILO.ini", "[DATA]\r\n");
    fs::create_symlink("real/PAKILO.ini", folder.nativeOf("mid.ini"));
    fs::create_symlink("mid.ini", folder.nativeOf("PAKILO.ini"));
    fs::create_symlink("nowhere.ini", folder.nativeOf("dangling.ini"));
    std::string target;
    ASSERT_TRUE(tk::WriteTarget(folder.path("PAKILO.ini"), target));
    EXPECT_EQ(target, folder.path("real\\PAKILO.ini"));
    ASSERT_TRUE(tk::WriteTarget(folder.path("plain.ini"), target));
    EXPECT_EQ(target, folder.path("plain.ini"));
    const tk::Status dangling = tk::WriteTarget(folder.path("dangling.ini"), target);
    EXPECT_FALSE(dangling.ok);
    EXPECT_NE(dangling.reason.find("dangling.ini"), std::string::npos);
    EXPECT_TRUE(tk::IsLink(folder.path("PAKILO.ini")));
    EXPECT_FALSE(tk::IsLink(folder.path("real\\PAKILO.ini")));
}

// "\" is an ordinary character of a Linux file name: a listing never offers such a name,
// which joined to its folder would climb out of it.
TEST_F(FileGuardFiles, AListingLeavesOutNamesThatClimbOutOfTheFolder) {
    fs::create_directories(folder.nativeOf("pic"));
    // The names are joined natively here, since nativeOf would turn each "\" into a folder
    // separator and create different files.
    for (const char* name : {"a.bmp", "..\\..\\..\\evil.bmp", "sub\\b.bmp"}) {
        std::ofstream(folder.nativeOf("pic") / name) << "x";
    }
    fs::create_directories(folder.nativeOf("pic") / "..\\dir");
    // The upper-case pattern still has to match "a.bmp", so the other two names are missing
    // because of their backslashes and not their extensions.
    EXPECT_EQ(tk::ListFiles(folder.path("pic"), "*.BMP"), std::vector<std::string>{"a.bmp"});
    EXPECT_TRUE(tk::ListDirs(folder.path("pic")).empty());
}
#endif

}  // namespace
