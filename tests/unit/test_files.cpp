// The toolkit's file operations: positioned binary access, copies, folders, atomic
// writes, and file lists in their one shared order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "icon_fixtures.h"
#include "scratch_folder.h"
#include "toolkit/files.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::ScratchFolder;

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// test can open it again at once. Binary mode keeps the content byte for byte on every system.
void makeFile(const ScratchFolder& dir, const std::string& name, const std::string& content) {
    std::ofstream(dir.nativeOf(name), std::ios::binary) << content;
}

// Reads the file back through the toolkit rather than the object under test. A failed read is
// recorded with the path but does not stop the caller, which then compares whatever bytes were
// delivered.
std::string contentOf(const std::string& path) {
    Bytes bytes;
    EXPECT_TRUE(tk::ReadWholeFile(path, bytes).ok) << path;
    return std::string(bytes.begin(), bytes.end());
}

// The fields lie end to end without padding: one byte at 0, two at 1, four at 3 and two at 7, nine
// bytes in all. The wider values therefore start at odd positions, which must work as any other
// does.
TEST(BinaryFile, WritesAndReadsLittleEndianValuesAtZeroBasedPositions) {
    ScratchFolder dir;
    const std::string path = dir.path("f.bin");
    tk::BinaryFile f;
    ASSERT_TRUE(f.open(path, tk::BinaryFile::Mode::Write).ok) << "a missing file is created";
    ASSERT_TRUE(f.writeU8(0, 0xAB).ok);
    ASSERT_TRUE(f.writeU16(1, 0x1234).ok);
    ASSERT_TRUE(f.writeU32(3, 0xDEADBEEF).ok);
    const uint8_t tail[2] = {'x', 'y'};
    ASSERT_TRUE(f.writeBytes(7, tail).ok);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_TRUE(f.readU8(0, b).ok);
    ASSERT_TRUE(f.readU16(1, w).ok);
    ASSERT_TRUE(f.readU32(3, d).ok);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xDEADBEEFu);
    // Bytes 2 and 3 are 0x12, the high half of 0x1234, and 0xEF, the lowest byte of 0xDEADBEEF.
    // With the low byte first they read as 0xEF12.
    ASSERT_TRUE(f.readU16(2, w).ok);
    EXPECT_EQ(w, 0xEF12) << "reads at odd positions mix neighbouring values";
    uint64_t size = 0;
    ASSERT_TRUE(f.length(size).ok);
    EXPECT_EQ(size, 9u);
    ASSERT_TRUE(f.close().ok);
    // The file is closed before it is read back, so this compares what reached the disk. Each
    // value appears with its lowest byte first.
    EXPECT_EQ(contentOf(path), std::string("\xAB\x34\x12\xEF\xBE\xAD\xDExy", 9));
}

// Write mode opens an existing file without emptying it. Of the ten bytes only number 4 changes;
// the write at 12 then extends the file to 13 bytes, and the skipped positions 10 and 11 must be
// zero.
TEST(BinaryFile, WritingKeepsTheRestOfTheFileAndFillsGapsWithZeros) {
    ScratchFolder dir;
    makeFile(dir, "keep.bin", "0123456789");
    const std::string path = dir.path("keep.bin");
    tk::BinaryFile f;
    ASSERT_TRUE(f.open(path, tk::BinaryFile::Mode::Write).ok);
    ASSERT_TRUE(f.writeU8(4, 'X').ok);
    ASSERT_TRUE(f.writeU8(12, 'E').ok);
    ASSERT_TRUE(f.close().ok);
    // The length is given because the literal holds zero bytes; without it the string would end
    // after the first ten characters.
    EXPECT_EQ(contentOf(path), std::string("0123X56789\0\0E", 13));
}

TEST(BinaryFile, ReadsPastTheEndAreReportedAndLeaveTheOutputAlone) {
    ScratchFolder dir;
    makeFile(dir, "short.bin", "abcde");
    tk::BinaryFile f;
    ASSERT_TRUE(f.open(dir.path("short.bin"), tk::BinaryFile::Mode::Read).ok);
    // The file has five bytes, so a read succeeds when position plus count is at most 5, including
    // the empty read exactly at the end. In the last row that sum wraps round to 0, so a check
    // that simply adds the two would let it through.
    const struct {
        uint64_t position;
        size_t bytes;
        bool ok;
    } cases[] = {{0, 5, true},  {4, 1, true},     {5, 0, true},          {4, 2, false},
                 {5, 1, false}, {1000, 4, false}, {UINT64_MAX, 1, false}};
    for (const auto& c : cases) {
        // The filler 0x5A does not occur in the file, so a partly filled buffer shows. At position
        // 4 with two bytes wanted, one byte exists, yet not even that one may be delivered.
        std::vector<uint8_t> out(c.bytes, 0x5A);
        const tk::Status s = f.readBytes(c.position, out);
        EXPECT_EQ(s.ok, c.ok) << c.position << "+" << c.bytes << ": " << s.reason;
        if (!c.ok) {
            EXPECT_NE(s.reason.find("short.bin"), std::string::npos) << s.reason;
            EXPECT_EQ(out, std::vector<uint8_t>(c.bytes, 0x5A));
        }
    }
    // Four bytes from position 2 would need byte 5, and the file ends after byte 4. The 7 must
    // survive the failed read.
    uint32_t d = 7;
    EXPECT_FALSE(f.readU32(2, d).ok);
    EXPECT_EQ(d, 7u);
    EXPECT_FALSE(f.writeU8(0, 1).ok) << "a file opened for reading takes no writes";
    ASSERT_TRUE(f.close().ok);
    EXPECT_EQ(contentOf(dir.path("short.bin")), "abcde");
}

// A failed open must leave the object closed but usable: reads fail, closing succeeds, and the
// same object can try to open something else.
TEST(BinaryFile, OpeningAMissingFileForReadingNamesItAndTheReason) {
    ScratchFolder dir;
    tk::BinaryFile f;
    const tk::Status s = f.open(dir.path("nothing.bin"), tk::BinaryFile::Mode::Read);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.reason.find("nothing.bin"), std::string::npos) << s.reason;
    EXPECT_NE(s.reason.find("を読み込み用に開けません。ファイルまたはフォルダーが見つかりません。"),
              std::string::npos)
        << s.reason;
    // The path reads as the user writes it on this system.
#ifdef _WIN32
    const std::string shown = "「" + dir.path("nothing.bin") + "」";
#else
    const std::string shown = "「" + dir.nativeOf("nothing.bin").string() + "」";
#endif
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the message begins with the quoted path.
    EXPECT_EQ(s.reason.rfind(shown, 0), 0u) << s.reason;
    EXPECT_FALSE(f.isOpen());
    uint8_t b = 0;
    EXPECT_FALSE(f.readU8(0, b).ok);
    EXPECT_TRUE(f.close().ok);
    // Only write mode may create a file; a failed open for reading leaves no trace on the disk.
    EXPECT_FALSE(fs::exists(dir.nativeOf("nothing.bin")));
    // The empty name stands for the scratch folder itself. Both modes must say that the path is a
    // folder, not just that opening failed.
    for (auto mode : {tk::BinaryFile::Mode::Read, tk::BinaryFile::Mode::Write}) {
        const tk::Status folder = f.open(dir.path(""), mode);
        EXPECT_FALSE(folder.ok);
        EXPECT_NE(folder.reason.find("フォルダーです"), std::string::npos) << folder.reason;
    }
}

// The old destination is longer than the source, so a copy that overwrote it without cutting it
// would leave a visible tail.
TEST(FileCopy, ReplacesTheDestinationAndReportsAMissingSource) {
    ScratchFolder dir;
    makeFile(dir, "src", "new content");
    makeFile(dir, "dst", "an older and longer content");
    ASSERT_TRUE(tk::FileCopy(dir.path("src"), dir.path("dst")).ok);
    EXPECT_EQ(contentOf(dir.path("dst")), "new content");
    // The missing source has to be noticed before the destination is emptied, since the earlier
    // content must still be there afterwards.
    const tk::Status s = tk::FileCopy(dir.path("gone"), dir.path("dst"));
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.reason.find("gone"), std::string::npos) << s.reason;
    EXPECT_EQ(contentOf(dir.path("dst")), "new content");
}

// The result is the last name of the path if something exists there, with a closing backslash
// ignored, and empty otherwise. A path below a missing folder or below a plain file is simply
// absent, and the root answers with itself.
TEST(DirTest, GivesTheNameOfWhateverHasItAndEmptyForNothing) {
    ScratchFolder dir;
    fs::create_directory(dir.nativeOf("\xE9\x85\x8D\xE5\xB8\x83"));
    makeFile(dir, "plain.txt", "x");
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {dir.path("\xE9\x85\x8D\xE5\xB8\x83"), "\xE9\x85\x8D\xE5\xB8\x83"},
        {dir.path("\xE9\x85\x8D\xE5\xB8\x83") + "\\", "\xE9\x85\x8D\xE5\xB8\x83"},
        {dir.path("plain.txt"), "plain.txt"},  // a plain file counts too
        {dir.path("missing"), ""},
        {dir.path("missing") + "\\below", ""},
        {dir.path("plain.txt") + "\\below", ""},
        {"\\", "\\"},
    };
    for (const auto& c : cases) {
        tk::Status why;
        EXPECT_EQ(tk::DirTest(c.path, &why), c.expected) << c.path;
        // Finding nothing is a valid answer, so the status stays good for the empty results too.
        EXPECT_TRUE(why.ok) << c.path << ": " << why.reason;
    }
}

// MakeDir needs the parent to exist, while MakeDirs creates the whole chain. Both accept a folder
// that is already there, but neither may replace a plain file, whether it sits at the end of the
// path or in the middle.
TEST(MakeDir, CreatesOneLevelOnly) {
    ScratchFolder dir;
    EXPECT_TRUE(tk::MakeDir(dir.path("one")).ok);
    EXPECT_TRUE(tk::IsDirectory(dir.path("one")));
    EXPECT_TRUE(tk::MakeDir(dir.path("one")).ok) << "an existing folder is fine";
    const tk::Status deep = tk::MakeDir(dir.path("two") + "\\three");
    EXPECT_FALSE(deep.ok);
    EXPECT_NE(deep.reason.find("three"), std::string::npos) << deep.reason;
    makeFile(dir, "file", "x");
    EXPECT_FALSE(tk::MakeDir(dir.path("file")).ok) << "a file of that name is in the way";
    EXPECT_FALSE(tk::IsDirectory(dir.path("file")));
    EXPECT_TRUE(tk::MakeDirs(dir.path("two") + "\\three\\four").ok);
    EXPECT_TRUE(tk::IsDirectory(dir.path("two") + "\\three\\four"));
    EXPECT_FALSE(tk::MakeDirs(dir.path("file") + "\\sub").ok);
}

TEST(WriteFileAtomic, ReplacesTheWholeFileAndKeepsItsPermissions) {
    ScratchFolder dir;
    makeFile(dir, "t.ini", "old old old old");
#ifndef _WIN32
    // These permissions differ from those a newly created file gets, so a replacement that did not
    // carry them over would fail the check below.
    fs::permissions(dir.nativeOf("t.ini"), fs::perms(0750));
#endif
    const std::string text = "[DATA]\r\nTIME=500\r\n";
    ASSERT_TRUE(tk::WriteFileAtomic(dir.path("t.ini"), Bytes(text.begin(), text.end())).ok);
    EXPECT_EQ(contentOf(dir.path("t.ini")), text);
#ifndef _WIN32
    EXPECT_EQ(fs::status(dir.nativeOf("t.ini")).permissions(), fs::perms(0750));
#endif
    // Here no file exists yet, so there are no permissions to take over, and no bytes to write
    // either; the file must appear all the same.
    ASSERT_TRUE(tk::WriteFileAtomic(dir.path("new.bin"), Bytes{}).ok) << "an empty file";
    EXPECT_EQ(fs::file_size(dir.nativeOf("new.bin")), 0u);
    // Listing the whole folder also proves that no helper file stays behind after a successful
    // write.
    EXPECT_EQ(tk::ListFiles(dir.path(""), "*"), (std::vector<std::string>{"new.bin", "t.ini"}));
}

TEST(WriteFileAtomic, AFailedReplacementLeavesNothingHalfWritten) {
    ScratchFolder dir;
    // The folder is not empty, so the system cannot replace it with a file and the last step of
    // the write has to fail.
    fs::create_directories(dir.nativeOf("busy\\inside"));
    const Bytes bytes = {1, 2, 3};
    const tk::Status overDir = tk::WriteFileAtomic(dir.path("busy"), bytes);
    EXPECT_FALSE(overDir.ok);
    EXPECT_NE(overDir.reason.find("busy"), std::string::npos) << overDir.reason;
    EXPECT_TRUE(fs::is_directory(dir.nativeOf("busy\\inside")));
    // With the parent folder missing, the write fails at its start instead of at the replacement.
    // The message must name the requested target.
    const tk::Status noFolder = tk::WriteFileAtomic(dir.path("missing") + "\\x.bin", bytes);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.reason.find("x.bin"), std::string::npos) << noFolder.reason;
    // Folders are not listed, so "busy" does not count and any entry here would be a leftover
    // file.
    EXPECT_EQ(tk::ListFiles(dir.path(""), "*"), std::vector<std::string>{}) << "no temporary left";
}

TEST(MatchesPattern, GlobsIgnoreAsciiCaseOnly) {
    // The pattern must cover the whole name. In "abcbc" the star cannot settle for the first "bc"
    // and has to stretch until the last one ends the name. "*.*" also accepts a name without a
    // dot, so it means every file.
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"PIC.BMP", "*.bmp", true},
        {"pic.bmp", "*.BMP", true},
        {"pic.bmpx", "*.bmp", false},
        {"pic.bmp.txt", "*.bmp", false},
        {"a.b", "?.b", true},
        {"\xE9\x85\x8D.bmp", "?.bmp", true},  // "?" is one character, not one byte
        {"ab.bmp", "?.bmp", false},
        {"", "*", true},
        {"abcbc", "a*bc", true},
        {"abd", "a*c", false},
        {"a.b.c", "*.*", true},
        {"noext", "*.*", true},
        {"\xC3\x89.bmp", "\xC3\xA9.bmp", false},  // only ASCII letters fold
        {"JPEG1.jpeg", "*.JPEG", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

// Folding to upper case puts "[" (0x5B) and "_" (0x5F) after "Z" (0x5A); folding to lower case
// would put them before "a". "A.bmp" and "a.bmp" fold alike, so their raw bytes decide. Bytes
// above 0x7F count as unsigned and come last.
TEST(ListOrderLess, FoldsAsciiToUpperCaseThenBreaksTiesByBytes) {
    // Each name sorts before the next one.
    const std::vector<std::string> ordered = {"1.bmp",        "A.bmp",           "a.bmp", "a1.bmp",
                                              "B.bmp",        "Z.bmp",           "[.bmp", "_x.bmp",
                                              "\xC3\xA9.bmp", "\xE9\x85\x8D.bmp"};
    // Each neighbouring pair is tested both ways and a name is also tested against itself, because
    // sorting needs a strict order: a comparison that is true both ways, or for equal names,
    // breaks std::sort.
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(tk::ListOrderLess(ordered[i], ordered[i + 1])) << ordered[i];
        EXPECT_FALSE(tk::ListOrderLess(ordered[i + 1], ordered[i])) << ordered[i + 1];
    }
    EXPECT_FALSE(tk::ListOrderLess("a.bmp", "a.bmp"));
}

TEST(ListFiles, ListsMatchingPlainFilesInTheSharedOrder) {
    ScratchFolder dir;
    for (const char* name : {"b.BMP", "a.bmp", "_x.bmp", "c.gif", "d.Jpeg", "e.jpg", "f.png",
                             "g.jpg.txt", "\xE9\x85\x8D.bmp", "Thumbs.db"}) {
        makeFile(dir, name, "x");
    }
#ifndef _WIN32
    makeFile(dir, "A.bmp", "x");  // a second name that differs only in case, where there can be one
#endif
    // The folder's name matches the first pattern, so only its being a folder keeps it out of the
    // list.
    fs::create_directory(dir.nativeOf("sub.bmp"));
    // Starting from a failure shows that a successful call really sets the status.
    tk::Status status = tk::Status::failure("not set");
    std::vector<std::string> expected = {"a.bmp", "b.BMP",  "c.gif",           "d.Jpeg",
                                         "e.jpg", "_x.bmp", "\xE9\x85\x8D.bmp"};
#ifndef _WIN32
    expected.insert(expected.begin(), "A.bmp");
#endif
    EXPECT_EQ(tk::ListFiles(dir.path(""), "*.BMP;*.GIF;*.JPG;*.JPEG", &status), expected);
    EXPECT_TRUE(status.ok) << status.reason;
    EXPECT_EQ(tk::ListFiles(dir.path(""), "*.ico"), std::vector<std::string>{});
    // An empty pattern list matches nothing; it does not mean every file.
    EXPECT_EQ(tk::ListFiles(dir.path(""), ""), std::vector<std::string>{});
    // Blanks around a pattern are dropped, and the matches of all patterns form one sorted list
    // rather than one group per pattern.
    EXPECT_EQ(tk::ListFiles(dir.path(""), " *.png ; t*"),
              (std::vector<std::string>{"f.png", "Thumbs.db"}));
}

// An empty list alone could also mean that nothing matched, so the status is what tells the two
// cases apart.
TEST(ListFiles, AMissingFolderGivesAnEmptyListAndAReason) {
    ScratchFolder dir;
    tk::Status status;
    EXPECT_TRUE(tk::ListFiles(dir.path("nowhere"), "*", &status).empty());
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.reason.find("nowhere"), std::string::npos) << status.reason;
    EXPECT_TRUE(tk::ListDirs(dir.path("nowhere"), &status).empty());
    EXPECT_FALSE(status.ok);
}

// The mixed case shows the folded order: by plain bytes "Pic1" would come before "a". The nested
// folder and the plain file must both be missing from the result.
TEST(ListDirs, ListsDirectSubfoldersOnlyInTheSharedOrder) {
    ScratchFolder dir;
    for (const char* name : {"pic2", "Pic1", "\xE9\x85\x8D\xE5\xB8\x83(pic)", "a"}) {
        fs::create_directory(dir.nativeOf(name));
    }
    fs::create_directory(dir.nativeOf("a\\deeper"));
    makeFile(dir, "file", "x");
    EXPECT_EQ(tk::ListDirs(dir.path("")),
              (std::vector<std::string>{"a", "Pic1", "pic2", "\xE9\x85\x8D\xE5\xB8\x83(pic)"}));
}

}  // namespace
