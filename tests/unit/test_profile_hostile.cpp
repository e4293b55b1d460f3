// INI files that come with a picture set from someone else: broken text must not make a
// write lose its own line or the lines around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "toolkit/profile.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A UTF-8 file (with its byte order mark) whose last line ends in a broken sequence and
// has no line end: the section and key appended after it must still be seen.
TEST(ProfileHostile, ABrokenUtf8SequenceDoesNotSwallowTheTextAfterIt) {
    const fs::path dir = fs::temp_directory_path() /
                         ("pakilo_profile_hostile_" +
                          std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "PAKILO.ini";
    const struct {
        const char* what;
        std::string tail;
    } cases[] = {
        {"a byte that never leads", "\xFF"},
        {"a four-byte lead alone", "\xF0"},
        {"a three-byte sequence cut after two", "\xE3\x81"},
        {"a lead byte before a line end", "\xE3\nB=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = "\xEF\xBB\xBF[OTHER]\r\nA=1\r\nX" + c.tail;
        WriteAll(file, before);
        ASSERT_TRUE(tk::WriteProfileString("DATA", "TIME", "300", file).ok);
        EXPECT_EQ(tk::GetProfileString("DATA", "TIME", file), "300");
        EXPECT_EQ(tk::GetProfileString("OTHER", "A", file), "1");
        const std::string after = ReadAll(file);
        EXPECT_EQ(after.substr(0, before.size()), before);
    }
    // A line end after a broken sequence still ends the line, so the key after it is seen.
    WriteAll(file, "\xEF\xBB\xBF[DATA]\nA=\xE3\nB=2\n");
    EXPECT_EQ(tk::GetProfileString("DATA", "B", file), "2");
    fs::remove_all(dir);
}

}  // namespace
