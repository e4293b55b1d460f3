/*
 * Checks reading and writing of INI settings against real files in a temporary folder of each
 * test's own. A test usually lays down exact bytes with put, calls tk::GetProfileString through
 * get or tk::WriteProfileString directly, and then compares the whole file through bytes. The
 * program's side is UTF-8, while the file is code page 932 or UTF-16 with a byte order mark, so
 * conversions are tested along with parsing. Writes must leave unrelated lines byte for byte as
 * they were, and a failed write must return a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "toolkit/numbers.h"
#include "toolkit/profile.h"

namespace fs = std::filesystem;

namespace {

// Owns the folder and the path of the INI file. The file itself is not created here, so a test
// that skips put starts without one.
class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name keeps tests running side by side out of each other's folder. Two
        // simultaneous runs of the same test with the same seed would still share one. Removing
        // the folder first clears what an interrupted run left behind.
        dir_ =
            fs::temp_directory_path() /
            ("pakilo_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "PAKILO.ini";
    }
    void TearDown() override {
        std::error_code ec;
        // ReadOnlyFileIsLeftAlone takes the write permission away, and a read-only file can resist
        // deletion on Windows. The error code overloads keep a file that was never created from
        // throwing here.
        fs::permissions(file_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    void put(const std::string& bytes) {
        // Binary mode matters here and in bytes: text mode on Windows would translate line ends,
        // and the tests compare \r\n and \n exactly.
        std::ofstream o(file_, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string bytes() const {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The size counts a terminator, so at most size - 1 bytes come back: 510 with the default.
    std::string get(std::string_view section, std::string_view key, size_t size = 511) const {
        return tk::GetProfileString(section, key, file_, size);
    }
    // Counts the folder's entries, so a helper file left behind by a write shows up as a second
    // one.
    size_t filesInDir() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(Profile, ReadingRules) {
    // Mixes \r\n, \n and \r as line ends. The nul line is built with an explicit length of 9,
    // because a plain literal would stop at the embedded zero. The [broken line lacks its bracket,
    // so it opens no section and k2 stays in [cr].
    put(std::string("; comment\r\n"
                    "top=before any section\r\n"
                    "[data]\r\n"
                    "  Key1 =  hello world  \r\n"
                    "dq=\"quoted\"\r\n"
                    "sq=' inner spaces '\r\n"
                    "half=\"open\r\n"
                    "mixed=\"x'\r\n"
                    "lone=\"\r\n"
                    "noequals\r\n"
                    "key1=second of the same name\r\n"
                    "eq=a=b\r\n"
                    "tabs\t=\tv\t\x1a\r\n") +
        std::string("nul=a\0b\r\n", 9) +
        "empty=\r\n"
        "[ other ] trailing text\r\n"
        "k=other section\r\n"
        "[DATA]\r\n"
        "hidden=a second DATA section is never seen\r\n"
        "[lf]\nk=lf only\n[cr]\rk=cr only\r"
        "[broken\r\nk2=still in cr\r\n");
    // Names match without regard to case or surrounding blanks, and the first section or key of a
    // name wins. Quotes are removed only as a matching pair, which protects the inner spaces of
    // sq; half, mixed and lone keep theirs. An empty section name reaches the lines before the
    // first header. A key without a value and a missing key both read as empty.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"DATA", "key1", "hello world"},
        {" data ", " KEY1 ", "hello world"},
        {"DATA", "dq", "quoted"},
        {"DATA", "sq", " inner spaces "},
        {"DATA", "half", "\"open"},
        {"DATA", "mixed", "\"x'"},
        {"DATA", "lone", "\""},
        {"DATA", "noequals", ""},
        {"DATA", "eq", "a=b"},
        {"DATA", "tabs", "v"},
        {"DATA", "nul", "a"},
        {"DATA", "empty", ""},
        {"DATA", "; comment", ""},
        {"", "; comment", ""},
        {"", "top", "before any section"},
        {"DATA", "top", ""},
        {"other", "k", "other section"},
        {"DATA", "hidden", ""},
        {"lf", "k", "lf only"},
        {"cr", "k", "cr only"},
        {"cr", "k2", "still in cr"},
        {"broken", "k2", ""},
        {"missing", "k", ""},
        {"DATA", "missing", ""},
    };
    for (const auto& [section, key, value] : cases)
        EXPECT_EQ(get(section, key), value) << section << '/' << key;
}

TEST_F(Profile, MissingFileReadsEmpty) {
    EXPECT_EQ(get("DATA", "PICDIR"), "");
    EXPECT_FALSE(fs::exists(file_));
}

// The character 表 in PICDIR ends in the byte 0x5C on disk, the same value as a backslash, so the
// path survives only if characters are converted whole.
TEST_F(Profile, Cp932OnDiskUtf8InTheProgram) {
    fs::path fixture = fs::path(PAKILO_TEST_DATA) / "ini" / "settings_cp932.ini";
    EXPECT_EQ(tk::GetProfileString("DATA", "VERINF", fixture), "ぱきろ版　第２版");
    EXPECT_EQ(tk::GetProfileString("DATA", "PICDIR", fixture), "\\画像\\表示\\");
    EXPECT_EQ(tk::GetProfileString("DATA", "TIME", fixture), "120");
}

TEST_F(Profile, LongValueReadsAsItsFirst510Bytes) {
    // The value is longer than the buffer at each size tried. Size 4 leaves three characters, size
    // 1 has room for the terminator alone, and size 0 must not wrap around to a huge length.
    put("[DATA]\r\nVERINF=" + std::string(600, 'x') + "\r\n");
    EXPECT_EQ(get("DATA", "VERINF"), std::string(510, 'x'));
    EXPECT_EQ(get("DATA", "VERINF", 4), "xxx");
    EXPECT_EQ(get("DATA", "VERINF", 1), "");
    EXPECT_EQ(get("DATA", "VERINF", 0), "");
}

TEST_F(Profile, CutDoesNotSplitADoubleByteCharacter) {
    std::string a300;
    for (int i = 0; i < 300; ++i) a300 += "\x82\xa0";  // あ
    // The limit counts bytes on disk, two per character here, not the three of UTF-8. For k, 510
    // bytes are exactly 255 characters. For m the leading letter leaves 509 bytes, which is 254
    // characters and half of another, and the half is dropped.
    put("[DATA]\r\nk=" + a300 + "\r\nm=a" + a300 + "\r\n");
    std::string a255, a254;
    for (int i = 0; i < 255; ++i) a255 += "あ";
    for (int i = 0; i < 254; ++i) a254 += "あ";
    EXPECT_EQ(get("DATA", "k"), a255);
    EXPECT_EQ(get("DATA", "m"), "a" + a254);
}

TEST_F(Profile, ClosingQuoteNeedsRoomForTheWholeValue) {
    // The value is 8 bytes with its quotes and 6 without. Sizes 6, 3 and 2 give size - 1
    // characters as usual. Size 7 would have room for all six, yet yields five like size 6, and
    // size 8 returns the value whole.
    put("[DATA]\r\nq=\"abcdef\"\r\n");
    // The platform drops one character more when the buffer is exactly one short.
    const std::pair<size_t, const char*> cases[] = {{10, "abcdef"}, {8, "abcdef"}, {7, "abcde"},
                                                    {6, "abcde"},   {3, "ab"},     {2, "a"}};
    for (const auto& [size, value] : cases) EXPECT_EQ(get("DATA", "q", size), value) << size;
}

TEST_F(Profile, ValueTableThroughTheFile) {
    put("[DATA]\r\nA=50\r\nB=\r\nC=   \r\nD=12abc\r\nE=abc\r\nF=5 0\r\nG=-3\r\nH=2.5\r\n"
        "I=3.5\r\nJ=1e3\r\nK=100.5\r\nL=101.5\r\nM=12.5\r\n");
    // Text that does not start with a number gives 0, and blanks inside one are skipped, so "5 0"
    // is 50. Conversion to an integer rounds halves to the even neighbour: 2.5 and 12.5 go down to
    // 2 and 12, 3.5 and 101.5 go up to 4 and 102. The float column keeps the fraction.
    const std::tuple<const char*, int32_t, float> rows[] = {
        {"A", 50, 50.0f}, {"B", 0, 0.0f},       {"C", 0, 0.0f},     {"D", 12, 12.0f},
        {"E", 0, 0.0f},   {"F", 50, 50.0f},     {"G", -3, -3.0f},   {"H", 2, 2.5f},
        {"I", 4, 3.5f},   {"J", 1000, 1000.0f}, {"K", 100, 100.5f}, {"L", 102, 101.5f},
        {"M", 12, 12.5f}, {"absent", 0, 0.0f},
    };
    for (const auto& [key, integer, single] : rows) {
        const std::string text = get("DATA", key);
        EXPECT_EQ(tk::CLngSaturate(tk::Val(text)), integer) << key;
        EXPECT_EQ(tk::CSngSaturate(tk::Val(text)), single) << key;
    }
}

TEST_F(Profile, WriteCreatesFileSectionAndKey) {
    ASSERT_TRUE(tk::WriteProfileString("DATA", "PATN", "2", file_));
    EXPECT_EQ(bytes(), "[DATA]\r\nPATN=2\r\n");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "TIME", "120", file_));
    ASSERT_TRUE(tk::WriteProfileString("DATA", "VERINF", "版", file_));
    // New keys follow in the order they were written, and 版 goes to disk as its two code page 932
    // bytes.
    EXPECT_EQ(bytes(), "[DATA]\r\nPATN=2\r\nTIME=120\r\nVERINF=\x94\xc5\r\n");
    EXPECT_EQ(get("DATA", "VERINF"), "版");
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(Profile, WriteReplacesInPlaceAndKeepsOtherLines) {
    put("; mine\n[data]\n  Time =  300  \nzurex=5\n\n[OTHER]\r\nx = 1 \r\n");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "TIME", "50", file_));
    // The rewritten line keeps the file's spelling of the key but loses its indentation and the
    // blanks around the equals sign. It ends in \r\n even though its neighbours end in \n, which
    // stay untouched.
    EXPECT_EQ(bytes(), "; mine\n[data]\nTime=50\r\nzurex=5\n\n[OTHER]\r\nx = 1 \r\n");
}

TEST_F(Profile, NewKeyGoesAfterTheSectionsLastLine) {
    put("[DATA]\r\nLOCK=0\r\n; note\r\n\r\n\r\n[OTHER]\r\nx=1\r\n");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "PICDIR", "\\", file_));
    // The comment counts as the section's last line and the blank lines do not, so the gap before
    // [OTHER] survives.
    EXPECT_EQ(bytes(), "[DATA]\r\nLOCK=0\r\n; note\r\nPICDIR=\\\r\n\r\n\r\n[OTHER]\r\nx=1\r\n");
}

TEST_F(Profile, NewSectionIsAppendedAndAnOpenLastLineClosed) {
    // Without a line end added after x=1, the new header or key would run on into that value. The
    // second half shows the same for a key added to the last section, with \r\n used even in a
    // file of \n lines.
    put("[OTHER]\r\nx=1");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "LOCK", "1", file_));
    EXPECT_EQ(bytes(), "[OTHER]\r\nx=1\r\n[DATA]\r\nLOCK=1\r\n");
    put("[DATA]\nx=1");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "LOCK", "1", file_));
    EXPECT_EQ(bytes(), "[DATA]\nx=1\r\nLOCK=1\r\n");
}

TEST_F(Profile, WriteGoesToTheFirstOfDuplicateSections) {
    // Reading sees only the first section of a name, so replacing k=2 in the second one would
    // leave the new value invisible.
    put("[DATA]\r\nj=1\r\n[X]\r\n[data]\r\nk=2\r\n");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "k", "v", file_));
    EXPECT_EQ(bytes(), "[DATA]\r\nj=1\r\nk=v\r\n[X]\r\n[data]\r\nk=2\r\n");
    EXPECT_EQ(get("DATA", "k"), "v");
}

TEST_F(Profile, KeyWithoutValueTakesOne) {
    // A line without an equals sign still counts as the key, so it is completed in place, in the
    // file's own capitals, and no second LOCK is added.
    put("[DATA]\r\nLOCK\r\nj=2\r\n");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "lock", "0", file_));
    EXPECT_EQ(bytes(), "[DATA]\r\nLOCK=0\r\nj=2\r\n");
}

TEST_F(Profile, TrailByteBackslashDoesNotEndAName) {
    // 表 is 0x95 0x5C and ソ is 0x83 0x5C; "]" and "=" after them must still be found.
    ASSERT_TRUE(tk::WriteProfileString("表", "ソ", "値", file_));
    EXPECT_EQ(bytes(), "[\x95\x5c]\r\n\x83\x5c=\x92\x6c\r\n");
    EXPECT_EQ(get("表", "ソ"), "値");
}

// The round trip is not exact: outer blanks reach the disk but are dropped on reading, unless the
// value is quoted.
TEST_F(Profile, VerinfWithSurroundingSpacesIsWrittenUnchangedAndReadTrimmed) {
    ASSERT_TRUE(tk::WriteProfileString("DATA", "VERINF", "  ver 1.0  ", file_));
    EXPECT_EQ(bytes(), "[DATA]\r\nVERINF=  ver 1.0  \r\n");
    EXPECT_EQ(get("DATA", "VERINF"), "ver 1.0");
}

TEST_F(Profile, MissingFolderFailsWithAPlainSentence) {
    // Writing creates a missing file but not a missing folder. The reason must name that folder,
    // and the folder must still be absent afterwards.
    fs::path inMissing = dir_ / "no such folder" / "PAKILO.ini";
    tk::Status s = tk::WriteProfileString("DATA", "LOCK", "1", inMissing);
    EXPECT_FALSE(s);
    EXPECT_NE(s.reason.find("no such folder"), std::string::npos) << s.reason;
    EXPECT_NE(s.reason.find("そのフォルダーがありません"), std::string::npos) << s.reason;
    EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(Profile, ReadOnlyFileIsLeftAlone) {
    put("[DATA]\r\nLOCK=0\r\n");
    // On POSIX these bits stop neither root nor a rename over the file, so in those cases the
    // refusal has to come from checking the permissions.
    fs::permissions(file_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    tk::Status s = tk::WriteProfileString("DATA", "LOCK", "1", file_);
    EXPECT_FALSE(s);
    EXPECT_NE(s.reason.find("読み取り専用です"), std::string::npos) << s.reason;
    EXPECT_NE(s.reason.find("PAKILO.ini"), std::string::npos) << s.reason;
    EXPECT_EQ(bytes(), "[DATA]\r\nLOCK=0\r\n");
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(Profile, FolderInPlaceOfTheFileFails) {
    // The folder must survive, which matters if a writer replaces its target. The reason's wording
    // is left open here, and reading such a path gives an empty value.
    fs::create_directory(file_);
    tk::Status s = tk::WriteProfileString("DATA", "LOCK", "1", file_);
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.reason.empty());
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(get("DATA", "LOCK"), "");
}

}  // namespace

namespace {

// UTF-16 LE with its byte order mark, as Notepad saves "Unicode".
std::string utf16(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    // Goes unit by unit, low byte first, so a character outside the basic plane comes out as its
    // two surrogates, four bytes.
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

TEST_F(Profile, AUtf16FileIsReadAndStaysUtf16) {
    put(utf16(u"[DATA]\r\nPICDIR=\\ペンギン\\\r\nVERINF=한국 😀\r\nPATN=1\r\n"));
    EXPECT_EQ(get("DATA", "PICDIR"), "\\ペンギン\\");
    // Through the ANSI call, a character outside code page 932 is one "?" per UTF-16 unit.
    EXPECT_EQ(get("DATA", "VERINF"), "?? ??");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "PICDIR", "\\ロボット\\", file_));
    ASSERT_TRUE(tk::WriteProfileString("DATA", "TIME", "300", file_));
    // The VERINF line keeps its original characters although reading shows question marks, so a
    // write must not rebuild other lines from their converted text.
    EXPECT_EQ(bytes(),
              utf16(u"[DATA]\r\nPICDIR=\\ロボット\\\r\nVERINF=한국 😀\r\nPATN=1\r\nTIME=300\r\n"));
    EXPECT_EQ(get("DATA", "PICDIR"), "\\ロボット\\");
}

TEST_F(Profile, AUtf16FilesLettersOutsideTheCodePageReadAsTheirNearestOnes) {
    // Reading substitutes a similar character where there is one: é becomes e, and ¢ becomes its
    // full-width form. ¿ has none here and turns into a question mark.
    put(utf16(u"[DATA]\r\nA=café Ærø\r\nB=¢ «x» ゔ\r\nC=ß¿\r\n"));
    EXPECT_EQ(get("DATA", "A"), "cafe Aro");
    EXPECT_EQ(get("DATA", "B"), "￠ ≪x≫ ヴ");
    EXPECT_EQ(get("DATA", "C"), "s?");
}

TEST_F(Profile, AUtf16FileKeepsWhatUtf8CannotSayAndAnOddLastByte) {
    // An unpaired surrogate in another line, and a stray last byte: both stay as they were.
    const std::string other =
        utf16(u"[DATA]\r\nNOTE=a") + std::string("\x00\xD8", 2) + utf16(u"b\r\n").substr(2);
    put(other + "\x41");
    EXPECT_EQ(get("DATA", "NOTE"), "a?b");
    ASSERT_TRUE(tk::WriteProfileString("DATA", "LOCK", "1", file_));
    // The new line goes in front of the stray byte; placed after it, its units would be shifted by
    // one byte and unreadable.
    EXPECT_EQ(bytes(), other + utf16(u"LOCK=1\r\n").substr(2) + "\x41");
}

TEST_F(Profile, AValueTheCodePageCannotHoldIsRefusedAndNothingIsWritten) {
    put("[DATA]\r\nVERINF=old\r\n");
    // Writing is stricter than reading: é is refused, not turned into e. The last value is a UTF-8
    // sequence cut after two of its three bytes. The file is compared after each attempt, so a
    // partial write would show.
    for (const char* value : {"한국", "a😀", "caf\xC3\xA9", "\xE3\x81"}) {
        const tk::Status s = tk::WriteProfileString("DATA", "VERINF", value, file_);
        EXPECT_FALSE(s.ok) << value;
        EXPECT_NE(s.reason.find("シフトJIS(コードページ932)で書けない文字です"), std::string::npos)
            << s.reason;
        EXPECT_EQ(bytes(), "[DATA]\r\nVERINF=old\r\n") << value;
    }
    const tk::Status korean = tk::WriteProfileString("DATA", "VERINF", "x한국", file_);
    // The reason quotes the refused characters one by one, each in its own brackets.
    EXPECT_NE(korean.reason.find("「한」「국」"), std::string::npos) << korean.reason;
    // Japanese, half-width katakana and "?" itself are text the code page holds.
    EXPECT_TRUE(tk::WriteProfileString("DATA", "VERINF", "ﾍﾟﾝｷﾞﾝ?ペンギン", file_));
    EXPECT_EQ(get("DATA", "VERINF"), "ﾍﾟﾝｷﾞﾝ?ペンギン");
}

}  // namespace
