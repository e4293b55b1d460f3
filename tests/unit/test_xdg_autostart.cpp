// The XDG desktop entries: the autostart folder, the quoting of the executable's path in
// Exec, and writing and removing an entry.
#include <cstdlib>
#include <fstream>

#include "tests/unit/scratch_folder.h"
#include "toolkit/xdg_autostart.h"

namespace {

// Checks the text of a desktop entry first, then the entry as a file, then the folder it belongs
// in. ExecValue quotes the executable's path, DesktopEntry puts the result on its Exec line, and
// WriteEntry stores such a text as NAME.desktop, the file EntryExists looks for and RemoveEntry
// deletes. The last test changes the environment of the whole process and has to put it back.
TEST(XdgEntry, ExecQuotesAPathWithReservedCharactersByBothSetsOfRules) {
    struct Case {
        const char* path;
        const char* exec;  // as it stands in the file
    };
    // Two rules apply in turn. Inside quotes, a backslash goes before $, `, \" and the backslash
    // itself; then the string rule doubles every backslash. So $ becomes \\$ in the file and one
    // backslash becomes four. A percent sign is doubled, as it would start a field code, but needs
    // no quotes by itself.
    const Case cases[] = {
        {"/opt/PAKILO/PAKILO", "/opt/PAKILO/PAKILO"},
        {"/home/a b/PAKILO", "\"/home/a b/PAKILO\""},
        {"/home/a$HOME/x", "\"/home/a\\\\$HOME/x\""},
        {"/home/back\\slash/x", "\"/home/back\\\\\\\\slash/x\""},
        {"/home/\"q\"/x", "\"/home/\\\\\"q\\\\\"/x\""},
        {"/home/`tick`/x", "\"/home/\\\\`tick\\\\`/x\""},
        {"/home/100%/x", "/home/100%%/x"},
        {"/home/50% off/x", "\"/home/50%% off/x\""},
        {"/home/it's/x", "\"/home/it's/x\""},
        {"/home/(a)&b;c|d*e?f#g~h<i>j/x", "\"/home/(a)&b;c|d*e?f#g~h<i>j/x\""},
        {"/home/tab\there/x", "\"/home/tab\\there/x\""},
        {"/home/ピカ/PAKILO", "/home/ピカ/PAKILO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tk::xdg::ExecValue(c.path), c.exec);
    }
}

TEST(XdgEntry, TheEntryNamesTheProgramItsExecutableAndItsIcon) {
    // Only Exec is split into arguments, so the icon's path keeps its space without quotes.
    EXPECT_EQ(tk::xdg::DesktopEntry("PAKILO", "/a b/PAKILO", "/a b/PAKILO.png"),
              "[Desktop Entry]\nType=Application\nName=PAKILO\nExec=\"/a b/PAKILO\"\n"
              "Icon=/a b/PAKILO.png\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // An empty icon path leaves the whole Icon line out.
    EXPECT_EQ(tk::xdg::DesktopEntry("PAKILO_R", "/x/PAKILO_R", ""),
              "[Desktop Entry]\nType=Application\nName=PAKILO_R\nExec=/x/PAKILO_R\n"
              "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(tk::xdg::StringValue("a\\b\nc"), "a\\\\b\\nc");
}

TEST(XdgEntry, WritingAndRemovingTheEntryIsWhatTheStateReads) {
    fixtures::ScratchFolder scratch;
    // Neither config nor autostart is created here, so WriteEntry has to make the missing folders.
    const std::filesystem::path folder = scratch.native() / "config" / "autostart";
    EXPECT_FALSE(tk::xdg::EntryExists(folder, "PAKILO"));
    ASSERT_TRUE(tk::xdg::WriteEntry(folder, "PAKILO", "[Desktop Entry]\n"));
    EXPECT_TRUE(tk::xdg::EntryExists(folder, "PAKILO"));
    {
        // Closed before the removal below: Windows removes no open file.
        std::ifstream in(folder / "PAKILO.desktop");
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "[Desktop Entry]\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "PAKILO.desktop.new"));
    EXPECT_TRUE(tk::xdg::RemoveEntry(folder, "PAKILO"));
    EXPECT_FALSE(tk::xdg::EntryExists(folder, "PAKILO"));
    EXPECT_TRUE(tk::xdg::RemoveEntry(folder, "PAKILO"));  // nothing there: removed already
    // A folder of that name is no entry, and it cannot be replaced by one.
    std::filesystem::create_directories(folder / "PAKILO.desktop");
    EXPECT_FALSE(tk::xdg::EntryExists(folder, "PAKILO"));
    EXPECT_FALSE(tk::xdg::WriteEntry(folder, "PAKILO", "[Desktop Entry]\n"));
    // An empty folder is what AutostartFolder gives when no home is known, and writing there must
    // fail.
    EXPECT_FALSE(tk::xdg::WriteEntry({}, "PAKILO", "x"));
}

#ifndef _WIN32
TEST(XdgEntry, TheAutostartFolderHonoursAnAbsoluteXdgConfigHome) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the text getenv points to. The old pointers serve only
    // to tell whether the variable was set.
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", "/home/u", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(tk::xdg::AutostartFolder(), std::filesystem::path("/tmp/cfg/autostart"));
    // A relative XDG_CONFIG_HOME is ignored, and the folder falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(tk::xdg::AutostartFolder(), std::filesystem::path("/home/u/.config/autostart"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(tk::xdg::AutostartFolder(), std::filesystem::path("/home/u/.config/autostart"));
    unsetenv("HOME");
    EXPECT_TRUE(tk::xdg::AutostartFolder().empty());
    // Both variables are unset by now, so only those that were set before need restoring.
    if (oldConfig != nullptr) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
}
#endif

}  // namespace
