// Program path texts ("\" separators everywhere) against the file system's paths.
#include <gtest/gtest.h>

#include "distribution/build_distribution.h"
#include "settings/settings_dialog.h"
#include "toolkit/paths.h"

namespace {

#ifndef _WIN32
// Built only where paths are POSIX. Runs of separators collapse even at the front, while a single
// trailing one survives, and an empty text stays empty instead of becoming the root.
TEST(ToNativePath, TurnsProgramTextIntoPosixPaths) {
    const struct {
        const char* program;
        const char* native;
    } cases[] = {
        {"\\home\\a\\PAKILO", "/home/a/PAKILO"},
        {"\\", "/"},
        {"\\a\\\\b", "/a/b"},                    // a doubled separator is one
        {"\\\\pic\\", "/pic/"},                  // root "\" followed by PICDIR "\pic\"
        {"\\home\\a\\\\pic\\", "/home/a/pic/"},  // folder + "\" + PICDIR
        {"rel\\x", "rel/x"},
        {"", ""},
        {"\\home\\\xE9\x85\x8D\xE5\xB8\x83(pic)", "/home/\xE9\x85\x8D\xE5\xB8\x83(pic)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::ToNativePath(c.program).string(), c.native) << c.program;
    }
}

TEST(FromNativePath, TurnsPosixPathsIntoProgramText) {
    const struct {
        const char* native;
        const char* program;
    } cases[] = {
        {"/home/a/PAKILO", "\\home\\a\\PAKILO"},
        {"/", "\\"},
        {"rel/x", "rel\\x"},
        {"/tmp/\xE9\x85\x8D\xE5\xB8\x83", "\\tmp\\\xE9\x85\x8D\xE5\xB8\x83"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::FromNativePath(c.native), c.program) << c.native;
        // The round trip is exact only because no path here holds a doubled separator, which
        // ToNativePath would fold into one.
        EXPECT_EQ(tk::ToNativePath(tk::FromNativePath(c.native)).string(), c.native);
    }
}
#endif

// One separator is added when neither side brings one and dropped when both do. An empty folder
// adds none, so "b" stays relative instead of turning into "\b".
TEST(JoinProgramPath, PutsExactlyOneSeparatorBetween) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"\\a", "b", "\\a\\b"},
        {"\\", "b", "\\b"},
        {"\\a\\", "\\b", "\\a\\b"},
        {"C:\\", "PAKILO.ini", "C:\\PAKILO.ini"},
        {"", "b", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::JoinProgramPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}

}  // namespace

namespace {

TEST(AsFolderPath, AddsTheSeparatorOnlyWhenMissing) {
    EXPECT_EQ(tk::AsFolderPath("C:\\Mascot\\pic"), "C:\\Mascot\\pic\\");
    EXPECT_EQ(tk::AsFolderPath("C:\\Mascot\\pic\\"), "C:\\Mascot\\pic\\");
    EXPECT_EQ(tk::AsFolderPath("\\\xE7\x94\xBB"), "\\\xE7\x94\xBB\\");
    // An empty folder stays empty: a separator here would name the root instead of no folder.
    EXPECT_EQ(tk::AsFolderPath(""), "");
}

// Taking 1 from each end of "画像\" removes three bytes in front and one at the back. Asking for
// more than there is, as 1 and 1 of "a", gives an empty text rather than a count that wraps below
// zero.
TEST(DropChars, CutsWholeCharactersNeverBytes) {
    const struct {
        const char* text;
        size_t front, back;
        const char* expected;
    } cases[] = {
        {"\\pic\\", 1, 1, "pic"},
        {"画像\\", 1, 1, "像"},                // a drive root's PICDIR
        {"\\ペンギン\\", 0, 1, "\\ペンギン"},  // the combo's text
        {"\\ペンギン", 0, 1, "\\ペンギ"},
        {"\\😀\\", 1, 1, "😀"},  // four bytes, one character
        {"\\", 0, 1, ""},
        {"ab", 1, 1, ""},
        {"a", 1, 1, ""},
        {"\xE7\x94\\", 0, 1, "\xE7\x94"},  // broken bytes count one each
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::DropChars(c.text, c.front, c.back), c.expected) << c.text;
    }
}

// The result is a byte offset into the path, not the prefix's length: "C:\Ɑ" is 3 + 3 = 6 bytes
// while "c:\ɑ" is 3 + 2 = 5. Cutting at the prefix's size would split the letter.
TEST(PrefixLengthIgnoringCase, CountsThePathsOwnBytes) {
    EXPECT_EQ(tk::PrefixLengthIgnoringCase("C:\\Ɑ\\pic", "c:\\ɑ"), 6u);  // Ɑ is three bytes
    EXPECT_EQ(tk::PrefixLengthIgnoringCase("C:\\ɑ\\pic", "C:\\Ɑ"), 5u);
    EXPECT_EQ(tk::PrefixLengthIgnoringCase("C:\\b", "C:\\a"), std::string_view::npos);
    // An empty prefix matches with length 0, so a caller has to compare with npos and not test for
    // zero.
    EXPECT_EQ(tk::PrefixLengthIgnoringCase("abc", ""), 0u);
}

// The match is by text, not by folder: the last row accepts a prefix that ends inside a name. "ı"
// has "I" as its capital, but "I" does not lead back to "ı", so they stay apart.
TEST(StartsWithIgnoringCase, FoldsWhatTheFileSystemFolds) {
    const struct {
        const char* path;
        const char* prefix;
        bool expected;
    } cases[] = {
        {"c:\\mascot\\pic", "C:\\Mascot", true},
        {"C:\\ＭＡＳＣＯＴ\\pic", "C:\\ｍａｓｃｏｔ", true},  // full-width letters
        {"C:\\ÉTÉ\\x", "C:\\été", true},
        {"C:\\ДОМ", "C:\\дом", true},
        {"C:\\ΑΒΓ", "C:\\αβγ", true},
        {"C:\\Ÿ", "C:\\ÿ", true},
        {"C:\\ⒶⒷ", "C:\\ⓐⓑ", true},  // circled letters
        {"C:\\ⱭX", "C:\\ɑx", true},  // partners of different UTF-8 lengths
        {"C:\\I", "C:\\ı", false},   // one-way mappings stay themselves
        {"C:\\S", "C:\\ſ", false},
        {"C:\\Σ", "C:\\ς", false},
        {"C:\\Σ", "C:\\σ", true},
        {"C:\\ﾏｽｺｯﾄ", "C:\\マスコット", false},       // width is not case
        {"C:\\ますこっと", "C:\\マスコット", false},  // nor is hiragana and katakana
        {"C:\\Mascot", "C:\\Mascot2", false},
        {"C:\\Ma", "C:\\Mascot", false},
        {"C:\\\xFFx", "C:\\\xFF", true},  // a broken byte matches only itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::StartsWithIgnoringCase(c.path, c.prefix), c.expected)
            << c.path << " / " << c.prefix;
    }
}

}  // namespace

namespace {

// The names the program makes from PICDIR, cut by characters.
TEST(PicdirNames, JapaneseNamesAtADriveRootAndInTheCombo) {
    // One character leaves each end of PICDIR, whatever it is: "画像\" loses "画" and "\", so the
    // brackets hold "像". The separator is doubled because "C:\" already ends in one.
    EXPECT_EQ(pakilo::DistributionFolder("C:\\", "画像\\"), "C:\\\\配布(像)");
    EXPECT_EQ(pakilo::DistributionPictureFolder("C:\\", "画像\\"), "C:\\\\配布(像)画像");
    EXPECT_EQ(pakilo::DistributionFolder("C:\\M", "\\ロボット\\"), "C:\\M\\配布(ロボット)");
    EXPECT_EQ(pakilo::DistributionPictureFolder("C:\\M", "\\ロボット\\"),
              "C:\\M\\配布(ロボット)\\ロボット");
    // Without its trailing separator PICDIR names the same folder.
    EXPECT_EQ(pakilo::DistributionFolder("C:\\M", "\\pic"), "C:\\M\\配布(pic)");
    EXPECT_EQ(pakilo::DistributionPictureFolder("C:\\M", "\\pic"), "C:\\M\\配布(pic)\\pic");
    EXPECT_EQ(pakilo::ComboText("\\ペンギン\\"), "\\ペンギン");
    EXPECT_EQ(pakilo::ComboText("像\\"), "像");
    // A lone separator is kept, although DropChars would leave nothing of it.
    EXPECT_EQ(pakilo::ComboText("\\"), "\\");
}

}  // namespace
