// A whole picture folder as the mascot would load it: the same file patterns and name
// order, the same per-picture verdicts, the same limit of frames.
#pragma once

#include <ostream>
#include <string>

#include "region/region_store.h"
#include "toolkit/types.h"

namespace pakilo_check {

// The files a picture set is made of, and how many frames the store holds.
inline constexpr const char* kPicturePatterns = "*.BMP;*.GIF;*.JPG;*.JPEG";
inline constexpr size_t kMaxFrames = pakilo::kPictureSlots;

// Writes one tab-separated row per picture (name, WxH, key colour, rectangles, verdict) and
// a summary line to out; problems with the folder itself go to err. Returns the exit
// status: 0 when every picture will be shown, 1 otherwise.
int CheckFolder(const std::string& programFolder, tk::Pixel background, std::ostream& out,
                std::ostream& err);

}  // namespace pakilo_check
