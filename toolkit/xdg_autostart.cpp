/*
 * Builds the text of a desktop entry and keeps it as a file in the autostart folder. DesktopEntry
 * escapes its values through StringValue and ExecValue, and WriteEntry stores the text it is given
 * without checking it. An empty folder, which AutostartFolder returns when the environment names
 * none, makes the file functions answer false. File system errors are taken as error codes, not
 * exceptions.
 */
#include "toolkit/xdg_autostart.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tk::xdg {

namespace {
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::filesystem::path entryPath(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + ".desktop");
}
}  // namespace

std::filesystem::path AutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".config" / "autostart";
    }
    return {};
}

std::string StringValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Two layers of escaping, whose order matters: a path /opt/a b$c first becomes "/opt/a b\$c" with
// its quotes, then StringValue doubles the backslash to give "/opt/a b\\$c". A reader undoes them
// in the reverse order.
std::string ExecValue(const std::string& exe) {
    std::string arg;
    // An empty path is quoted too, so that the value is "" and not missing.
    const bool quote = exe.empty() || exe.find_first_of(kReserved) != std::string::npos;
    for (const char c : exe) {
        // Percent starts a field code in Exec, with or without quotes, so /opt/50% becomes
        // /opt/50%% and needs no quoting.
        if (c == '%') {
            arg += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
        arg += c;
    }
    if (quote) arg = "\"" + arg + "\"";
    return StringValue(arg);
}

std::string DesktopEntry(const std::string& name, const std::string& exe, const std::string& icon) {
    std::string text = "[Desktop Entry]\nType=Application\nName=" + StringValue(name) +
                       "\nExec=" + ExecValue(exe) + "\n";
    if (!icon.empty()) text += "Icon=" + StringValue(icon) + "\n";
    text += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    return text;
}

bool EntryExists(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_regular_file(entryPath(folder, name), ec);
}

bool WriteEntry(const std::filesystem::path& folder, const std::string& name,
                const std::string& text) {
    if (folder.empty()) return false;
    std::error_code ec;
    // An error here is not tested: without the folder the open below fails, and that is reported.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = entryPath(folder, name);
    const std::filesystem::path temp = folder / (name + ".desktop.new");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk shows in the stream's state only after this
        // call.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // Whoever reads the folder sees the old entry or the whole new one, never a part.
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return EntryExists(folder, name);
}

bool RemoveEntry(const std::filesystem::path& folder, const std::string& name) {
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::remove(entryPath(folder, name), ec);
    // Judged by the outcome: an entry that was never there counts as removed.
    return !EntryExists(folder, name);
}

}  // namespace tk::xdg
