#include <gtest/gtest.h>

#include "settings/settings_dialog.h"
#include "toolkit/cp932.h"

namespace {

struct Pair {
    const char* utf8;
    const char* cp932;
};

TEST(Cp932, ConvertsBothWays) {
    const Pair cases[] = {
        {"", ""},
        {"abc \\~", "abc \\~"},
        {"あいう", "\x82\xa0\x82\xa2\x82\xa4"},
        {"配布", "\x94\x7a\x95\x7a"},
        {"ソ表", "\x83\x5c\x95\x5c"},  // trail bytes that look like "\"
        {"ｱｲｳ", "\xb1\xb2\xb3"},       // half-width katakana are single bytes
        {"・", "\x81\x45"},
        {"①", "\x87\x40"},             // NEC special characters
        {"\xee\x80\x80", "\xf0\x40"},  // user-defined area (U+E000)
        {"～", "\x81\x60"},
        {"\xc2\x80", "\x80"},  // single bytes only Windows maps
        {"\xef\xa3\xb0", "\xa0"},
        {"\xef\xa3\xb3", "\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(tk::FromCp932(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(Cp932, DuplicateCodesReadAlikeAndOneIsWritten) {
    // NEC-selected IBM extensions and IBM extensions hold the same kanji; the IBM code wins.
    EXPECT_EQ(tk::FromCp932("\xed\x40"), tk::FromCp932("\xfa\x5c"));
    EXPECT_EQ(tk::ToCp932(tk::FromCp932("\xed\x40")), "\xfa\x5c");
    // The NEC row 13 duplicate of a JIS symbol is written as the JIS code.
    EXPECT_EQ(tk::ToCp932(tk::FromCp932("\x87\x90")), "\x81\xe0");
}

TEST(Cp932, UnrepresentableCharactersBecomeQuestionMarks) {
    const Pair cases[] = {
        {"é", "?"},         {"¥100", "?100"},  // no best fit: the yen sign is not the backslash
        {"a😀b", "a?b"},     {"한", "?"},
        {"\xff", "?"},                                // malformed UTF-8, byte by byte
        {"\xe3\x81", "??"}, {"\xed\xa0\x80", "???"},  // an encoded surrogate is malformed
        {"\xc0\xaf", "??"},                           // overlong
    };
    for (const auto& c : cases) EXPECT_EQ(tk::ToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(Cp932, InvalidBytesBecomeTheMiddleDot) {
    const Pair cases[] = {
        {"a\xe3\x83\xbb", "a\x81"},  // lead byte at the end
        {"\xe3\x83\xbb"
         "b",
         "\x81\x20"
         "b"},                           // a lead byte takes any byte after it
        {"\xe3\x83\xbbz", "\x85\x40z"},  // unassigned pair
        {"\xe3\x83\xbb\xe3\x83\xbb", "\x81\x7f\xfc\xfc"},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::FromCp932(c.cp932), c.utf8);
}

TEST(CutCp932, NeverSplitsADoubleByteCharacter) {
    const std::string text =
        "a\x82\xa0\x82\xa2"
        "b";  // a あ い b
    const std::pair<size_t, std::string> cases[] = {
        {0, ""},          {1, "a"},         {2, "a"},
        {3, "a\x82\xa0"}, {4, "a\x82\xa0"}, {5, "a\x82\xa0\x82\xa2"},
        {6, text},        {100, text},
    };
    for (const auto& [n, cut] : cases) EXPECT_EQ(tk::CutCp932(text, n), cut) << n;
    EXPECT_EQ(tk::CutCp932("ab\x82", 3), "ab");  // a dangling lead byte is not kept
    EXPECT_EQ(tk::CutCp932("\x83\x5c\x83\x5c", 3), "\x83\x5c");
}

TEST(FitsCp932, OnlyWhatComesBackUnchanged) {
    const std::pair<const char*, bool> cases[] = {
        {"\\ペンギン\\", true},  {"\\ﾛﾎﾞｯﾄ\\", true}, {"\\pic?\\", true},
        {"\\한국\\", false},     {"\\😀\\", false},    {"\\caf\xc3\xa9\\", false},
        {"\\\xe3\x81\\", false}, {"\\\xff\\", false}, {"", true},
    };
    for (const auto& [text, fits] : cases) EXPECT_EQ(tk::FitsCp932(text), fits) << text;
}

TEST(UnsavableFolderMessage, NamesTheFolderAndTheCharactersThatCannotBeSaved) {
    const std::string korean = pakilo::UnsavableFolderMessage("\\한국ペン");
    EXPECT_NE(korean.find("「\\한국ペン」"), std::string::npos) << korean;
    EXPECT_NE(korean.find("「한」「국」はシフトJIS"), std::string::npos) << korean;
    const std::string emoji = pakilo::UnsavableFolderMessage("\\a😀");
    EXPECT_NE(emoji.find("「😀」はシフトJIS"), std::string::npos) << emoji;
    const std::string broken = pakilo::UnsavableFolderMessage("\\a\xff");
    EXPECT_NE(broken.find("「壊れた文字」はシフトJIS"), std::string::npos) << broken;
}

}  // namespace
