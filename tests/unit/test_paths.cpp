// Program path texts ("\" separators everywhere) against the file system's paths.
#include <gtest/gtest.h>

#include "toolkit/paths.h"

namespace {

#ifndef _WIN32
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
        EXPECT_EQ(tk::ToNativePath(tk::FromNativePath(c.native)).string(), c.native);
    }
}
#endif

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
