// Module1: the file signature test and the replacement of an executable's icon.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/types.h"

// The file's first two bytes as two characters; bytes that the file lacks (or a file that
// cannot be read) give NUL characters. Only 0x42 0x4D gives "BM".
std::string ReadFileSignature(std::string_view path);

// Puts the 32 x 32 image of the icon file icoPath into the executable exePath: the whole
// icon file is appended to the executable, the image body replaces the body of the
// executable's 32 x 32 icon image, and the group entry and image header are set to 4 or
// 8 bits per pixel. The new executable is written beside the old one and renamed over it
// only when everything succeeded, so a refusal leaves exePath exactly as it was.
tk::Status ReplaceExeIcon(std::string_view exePath, std::string_view icoPath);
