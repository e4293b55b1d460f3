// Files named by the user's own paths. The program's file functions take program path
// texts, in which "\" is a separator; on Linux a folder may have "\" in its name, so the
// tool reads and writes the paths it is given as they are, and shares only the program's
// matching and ordering of names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace pakilo_check {

// A command-line argument as a path, byte for byte.
std::filesystem::path UserPath(const std::string& argument);

// The name of a folder entry as UTF-8 text (on Linux its bytes).
std::string NameText(const std::filesystem::path& name);

// Names of the plain files in folder, in the program's list order; with patterns only
// those matching one of them (";"-separated globs as the program's file list takes them).
tk::Status ListPlainFiles(const std::filesystem::path& folder, std::vector<std::string>& names);
std::vector<std::string> MatchingNames(const std::vector<std::string>& names,
                                       const std::string& patterns);

tk::Status ReadBytes(const std::filesystem::path& file, std::vector<uint8_t>& out);
// The first bytes of a file, at most count, to tell its format.
tk::Status ReadHead(const std::filesystem::path& file, size_t count, std::vector<uint8_t>& out);

// Writes bytes to a temporary name beside file, flushes them and renames the temporary
// file over file, so that file never holds a part of its new content.
tk::Status WriteThroughTemporary(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace pakilo_check
