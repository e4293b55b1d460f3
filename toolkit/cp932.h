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

#ifdef _WIN32
// The system's conversions between a code page (CP_UTF8, 932, ...) and UTF-16, for the
// Windows build's boundaries. Empty on failure. Towards a code page other than UTF-8 no
// look-alike is chosen: a character the code page cannot hold becomes "?".
std::wstring WideFromCodePage(unsigned codePage, std::string_view bytes);
std::string CodePageFromWide(unsigned codePage, std::wstring_view wide);
#endif

// Decodes one UTF-8 sequence at text[i] into c; returns its length, or 0 when it is
// malformed (a stray or missing continuation byte, an overlong form, a surrogate, or a
// value beyond U+10FFFF). Both platforms' conversions read UTF-8 through this.
inline size_t DecodeUtf8(std::string_view text, size_t i, char32_t& c) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t len = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || i + len > text.size()) return 0;
    c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(text[i + k]);
        if ((cb >> 6) != 2) return 0;
        c = (c << 6) | (cb & 0x3Fu);
    }
    constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

// Appends the UTF-8 sequence of one code point.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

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

// Whether the text can be written in code page 932 and read back unchanged: no character
// outside the code page, no malformed UTF-8. Texts that go to an INI file must, or the file
// would hold a "?" where the character was.
inline bool FitsCp932(std::string_view utf8) {
    return FromCp932(ToCp932(utf8)) == utf8;
}

// The characters of the text that code page 932 cannot hold, in order, each once per
// occurrence, shown in brackets for a message: 「한」「😀」; a malformed byte shows as
// 「壊れた文字」 (a broken character).
inline std::string CharsOutsideCp932(std::string_view utf8) {
    std::string shown;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t len = DecodeUtf8(utf8, i, c);
        const std::string_view one = utf8.substr(i, len == 0 ? 1 : len);
        i += one.size();
        if (FitsCp932(one)) continue;
        shown += len == 0 ? std::string("「壊れた文字」") : "「" + std::string(one) + "」";
    }
    return shown;
}

}  // namespace tk
