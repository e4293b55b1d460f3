// Finding the icon image of a Windows executable by reading its headers: the PE header,
// the resource directory, the group icon and the icon image that the group names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "toolkit/types.h"

// File offsets of the structures that the icon patch writes into. In the program's own
// executable these are G = 0x1F2F4, G + 6 and G + 20.
struct ExeIconTarget {
    size_t groupData = 0;   // the RT_GROUP_ICON data (GRPICONDIR)
    size_t groupEntry = 0;  // the GRPICONDIRENTRY of the image that is replaced
    size_t image = 0;       // the RT_ICON data: a BITMAPINFOHEADER and the image body
    size_t imageSize = 0;   // the RT_ICON resource's size in bytes
};

// Looks in exe (the whole file, read from exePath) for the first group icon (first name,
// first language) and in it for the first 32 x 32 entry whose RT_ICON image is a 32 x 32
// bitmap with room for imageBytes bytes. Every offset is checked against the file; a file
// that does not hold such an image is refused with a sentence naming exePath.
tk::Status FindExeIcon(std::span<const uint8_t> exe, std::string_view exePath, size_t imageBytes,
                       ExeIconTarget& out);
