// Guards for files that come from outside: a picture set and its INI file are shared
// between people, so their names, links and sizes are not to be trusted. Every path is a
// program path (paths.h). Reasons are Japanese sentences that name the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/types.h"

namespace tk {

// Whether a name from a folder listing can be joined to its folder as one file name: not
// "" "." or "..", and no separator of either system ("\" is an ordinary character of a
// Linux file name, so "..\..\x.bmp" would otherwise climb out of the folder on joining).
bool IsPlainName(std::string_view name);

// Whether path, with every symbolic link resolved, lies inside folder (its links resolved
// too). The folder itself counts only when sameCounts. Nothing needs to exist: the missing
// rest of a path is taken as written.
bool ResolvesInside(std::string_view folder, std::string_view path, bool sameCounts = false);

// Whether path itself is a symbolic link, not followed.
bool IsLink(std::string_view path);

// The size limits of the files the program reads, before it reads them.
inline constexpr uint64_t kIniFileLimit = uint64_t{1024} * 1024;
inline constexpr uint64_t kIconFileLimit = uint64_t{1024} * 1024;
inline constexpr int32_t kIconImageLimit = 256;  // the widest and highest image of an icon
// The largest a picture of at most 4096 x 4096 pixels can be in the format its name gives:
// a BMP at 32 bits per pixel with the largest headers and palette, a GIF whose every pixel
// takes a 12-bit code, a JPEG at the largest size a baseline coder gives for noise. An
// unknown extension gets the largest of them.
uint64_t PictureFileLimit(std::string_view name);
// The program's own executable, copied by the distribution build.
inline constexpr uint64_t kProgramFileLimit = 256ull * 1024 * 1024;

// A plain file (links followed) of at most limit bytes: no folder, FIFO, device or socket,
// which would block or never end. Refused with a reason naming the file; nothing is opened.
Status CheckPlainFile(std::string_view path, uint64_t limit);

// Reads a plain file of at most limit bytes. It is opened without waiting (a FIFO put in
// its place after a check cannot block) and never read beyond limit + 1 bytes.
Status ReadPlainFile(std::string_view path, uint64_t limit, std::vector<uint8_t>& out);

// The file that a write to path should update: path itself, or, when path is a symbolic
// link, the file its chain of links ends at (so that the user's link stays a link). A link
// that ends nowhere is refused with a reason.
Status WriteTarget(std::string_view path, std::string& out);

}  // namespace tk
