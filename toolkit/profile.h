// Profile (INI) files, read and written as the platform's GetPrivateProfileStringA and
// WritePrivateProfileStringA do for this program's use. Section, key and value texts are
// UTF-8 here and CP932 on disk, except in a file that starts with a byte order mark: UTF-8
// after EF BB BF, UTF-16 little-endian after FF FE (Notepad's "Unicode"). Such a file is read
// in its own form and stays in it when written to. What the reading call returns has passed
// through CP932 all the same, as it does on the platform: a character the code page lacks
// comes back as its nearest one or as "?".
//
// The rules, as the platform applies them:
// - lines end at CR LF, LF or CR; blanks (space, tab, CR, LF, VT, FF and Ctrl-Z) around a
//   section name, a key and a value do not count;
// - "[name]" opens a section (text after the last "]" is ignored); lines before the first
//   section belong to the section named "";
// - section and key names compare without regard to ASCII letter case, and only the first
//   section of a name and the first key of a name in it are seen;
// - a line without "=" is a key without a value, so comment lines are simply keys;
// - a value enclosed in one pair of the same quotes (' or ") is read without them, and a
//   value stops at a NUL byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/types.h"

namespace tk {

// What the platform puts into a buffer of bufferSize bytes: the value's CP932 text cut to at
// most bufferSize - 1 bytes without splitting a double-byte character, converted to UTF-8.
// A missing file, section or key, or a key without a value, gives "".
std::string GetProfileString(std::string_view section, std::string_view key,
                             const std::filesystem::path& file, size_t bufferSize = 511);

// Sets key=value in the section, creating the file, the section (appended at the end) and the
// key (after the section's last non-blank line) as needed, or replacing the key's line in
// place. Every other line stays byte for byte; the lines written end with CR LF. The new
// content goes to a temporary file beside the old one, which is then renamed over it, so a
// failure never leaves a half-written file. The value is written unchanged; a section, key
// or value that CP932 cannot hold is refused (nothing is written), since the ANSI call would
// store "?" in its place and the file would read back differently.
Status WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          const std::filesystem::path& file);

}  // namespace tk
