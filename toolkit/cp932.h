// Code page 932 (Shift_JIS as Windows has it), the ANSI code page of the INI files and of
// window titles on every platform, so that those files move between systems unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

// UTF-8 to CP932. A character the code page cannot hold exactly (one that would not come
// back unchanged) becomes "?", the code page's default character, as does each byte of
// malformed UTF-8.
std::string ToCp932(std::string_view utf8);

// CP932 to UTF-8. A lead byte always takes the byte after it; a pair that maps to nothing,
// and a lead byte at the very end, become U+30FB (the code page's default, "・"), which is
// what the platform's own conversion gives.
std::string FromCp932(std::string_view bytes);

// The bytes that start a double-byte character.
constexpr bool IsCp932LeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The longest prefix of at most n bytes that does not end inside a double-byte character.
inline std::string CutCp932(std::string_view bytes, size_t n) {
    size_t end = 0;
    while (end < bytes.size()) {
        size_t step = IsCp932LeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + step > n || end + step > bytes.size()) break;
        end += step;
    }
    return std::string(bytes.substr(0, end));
}

}  // namespace tk
