// Starting with the user's session on an XDG desktop (freedesktop.org): a desktop entry in
// the user's autostart folder, which the session starts at login. Also the desktop entry
// that makes file managers and menus show the program. Plain files; no desktop library.
#pragma once

#include <filesystem>
#include <string>

namespace tk::xdg {

// $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart. A relative XDG_CONFIG_HOME is
// ignored, as the base directory rules ask. Empty when neither names a folder.
std::filesystem::path AutostartFolder();

// The value of an Exec key that starts `exe` without arguments: quoted when the path holds
// a reserved character, with the escapes of the Exec rules inside the quotes ("`$\), "%"
// doubled, and then the escapes of a string value ("\\", "\n", "\t", "\r").
std::string ExecValue(const std::string& exe);
// A string value ("\\", "\n", "\t", "\r" escaped): the Icon and Path keys.
std::string StringValue(const std::string& text);

// The entry of an application named `name` that starts `exe`; `icon` may be empty.
std::string DesktopEntry(const std::string& name, const std::string& exe, const std::string& icon);

// "<folder>/<name>.desktop" exists as a file.
bool EntryExists(const std::filesystem::path& folder, const std::string& name);
// Writes the entry (making the folder) or removes it; false when the file system refused.
bool WriteEntry(const std::filesystem::path& folder, const std::string& name,
                const std::string& text);
bool RemoveEntry(const std::filesystem::path& folder, const std::string& name);

}  // namespace tk::xdg
