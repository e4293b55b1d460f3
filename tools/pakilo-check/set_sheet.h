// One picture of a whole set as the mascot shows it, for set makers who would rather look
// than read: every frame over a checkerboard with its outline's edge, its number, its name
// and its problems, in frame order.
#pragma once

#include <filesystem>

#include "toolkit/types.h"
#include "tools/pakilo-check/art_codec.h"
#include "tools/pakilo-check/check_folder.h"

namespace pakilo_check {

// Frames up to this many pixels on their longer side are drawn 1:1, larger ones scaled down
// to it; the sheet is at most kSheetMaxWidth wide unless a single frame needs more.
inline constexpr int32_t kSheetFrameSide = 256;
inline constexpr int32_t kSheetMaxWidth = 1200;

RgbaImage DrawSheet(const FolderReport& report);
tk::Status WriteSheet(const FolderReport& report, const std::filesystem::path& file);

// A name as the sheet's ASCII font can show it: "\" escapes for control characters and
// "\u" with the code point for everything beyond ASCII.
std::string AsciiName(const std::string& name);

}  // namespace pakilo_check
