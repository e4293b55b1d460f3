// Pictures and icons compiled into the program.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/types.h"

// The 43 x 32 picture of slot 0, on a magenta key, drawn to be seen through the built-in
// outline. The same pixels as resources/builtin.bmp.
const tk::Image& BuiltInPicture();

// The window icon of the mascot's forms: an .ico whose only image is 32 x 32 at 8 bits per
// pixel with its mask (the layout the Windows resource and the icon patch rely on), and the
// same image as a PNG with transparency, for toolkits that take PNG.
std::span<const uint8_t> AppIconIco();
std::span<const uint8_t> AppIconPng();
