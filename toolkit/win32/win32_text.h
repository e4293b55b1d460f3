// UTF-8 inside the program, UTF-16 at the Win32 "W" calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tk::win32 {

// Malformed input converts as far as the system's conversion takes it; never throws.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Characters (code points) in the first `units` UTF-16 units of a text: an edit control
// counts its caret in UTF-16 units, the program in characters.
int32_t CharsInUnits(std::wstring_view utf16, size_t units);
// The UTF-16 unit offset of a character position (clamped to the end).
size_t UnitsOfChars(std::wstring_view utf16, int32_t chars);

}  // namespace tk::win32
