// CP932 through the system's own conversion functions.
#include "toolkit/cp932.h"

#include <windows.h>

#include <limits>
#include <string>

namespace tk {
namespace {

// Converts text between UTF-8, UTF-16 and CP932. The two code page functions convert a whole
// string in one go, measuring first and filling second. FromCp932 chains them through UTF-16,
// while ToCp932 works one character at a time so that it can check each result.
constexpr UINT kCp932 = 932;

}  // namespace

std::wstring WideFromCodePage(unsigned codePage, std::string_view bytes) {
    // The system calls take an int length and fail on zero. Empty, oversized and failed input all
    // give an empty string, so callers cannot tell them apart.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const int inLen = static_cast<int>(bytes.size());
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), inLen, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    n = MultiByteToWideChar(codePage, 0, bytes.data(), inLen, wide.data(), n);
    if (n <= 0) return {};
    wide.resize(static_cast<size_t>(n));
    return wide;
}

std::string CodePageFromWide(unsigned codePage, std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const int inLen = static_cast<int>(wide.size());
    // Without best-fit, a character the code page cannot hold exactly becomes "?".
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // For UTF-8 the system call fails unless the flags are 0 and the default character is null.
    const char* defaultChar = codePage == CP_UTF8 ? nullptr : "?";
    int n =
        WideCharToMultiByte(codePage, flags, wide.data(), inLen, nullptr, 0, defaultChar, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    n = WideCharToMultiByte(codePage, flags, wide.data(), inLen, out.data(), n, defaultChar,
                            nullptr);
    if (n <= 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

// Character by character, as on every platform: a character outside the code page, or one
// the system would only give a look-alike for, becomes one "?", and so does each byte of
// malformed UTF-8.
std::string ToCp932(std::string_view utf8) {
    std::string out;
    // Enough for the whole result: an ASCII or malformed byte gives one byte, a longer sequence at
    // most two.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        i += len;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // One UTF-16 unit cannot hold these; the cast below would turn U+1F600 into U+F600.
        if (c > 0xFFFF) {
            out.push_back('?');
            continue;
        }
        const wchar_t w = static_cast<wchar_t>(c);
        char bytes[2] = {};
        BOOL usedDefault = FALSE;
        const int n =
            WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, &w, 1, bytes, 2, "?", &usedDefault);
        wchar_t back = 0;
        // Kept only if the bytes decode to the same character: U+3042 gives 82 A0, which reads
        // back as U+3042.
        const bool exact = n > 0 && !usedDefault &&
                           MultiByteToWideChar(kCp932, 0, bytes, n, &back, 1) == 1 && back == w;
        if (exact) {
            out.append(bytes, static_cast<size_t>(n));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

std::string FromCp932(std::string_view bytes) {
    return CodePageFromWide(CP_UTF8, WideFromCodePage(kCp932, bytes));
}

}  // namespace tk
