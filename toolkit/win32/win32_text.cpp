// UTF-8 <-> UTF-16 through the system's own conversion.
#include "toolkit/win32/win32_text.h"

#include <windows.h>

#include <limits>

namespace tk::win32 {

// The first call only measures and the second fills. Lengths are passed as int, hence the upper
// limit, and being explicit they keep a terminator out of the count. Empty input returns early
// because the system call rejects a zero length.
std::wstring Widen(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const int inLen = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLen, nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLen, out.data(), n);
    if (n <= 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty() || utf16.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const int inLen = static_cast<int>(utf16.size());
    // The last two arguments must be null for CP_UTF8, or the call fails.
    int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLen, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLen, out.data(), n, nullptr, nullptr);
    if (n <= 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

namespace {
bool isLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
}  // namespace

// For the units 0061 D83D DE00 0062, three units give 2 characters. Two units also give 2, since a
// pair cut in half already counts by its high surrogate.
int32_t CharsInUnits(std::wstring_view utf16, size_t units) {
    if (units > utf16.size()) units = utf16.size();
    int32_t n = 0;
    for (size_t i = 0; i < units; ++i) {
        // A low surrogate belongs to the character its high surrogate started.
        if (!(i > 0 && isLowSurrogate(utf16[i]))) ++n;
    }
    return n;
}

// Each step takes one unit plus the low surrogates after it, matching the count in CharsInUnits:
// in 0061 D83D DE00 0062, two characters end at unit 3. Zero or a negative count gives 0.
size_t UnitsOfChars(std::wstring_view utf16, int32_t chars) {
    size_t i = 0;
    for (int32_t n = 0; i < utf16.size() && n < chars; ++n) {
        ++i;
        while (i < utf16.size() && isLowSurrogate(utf16[i])) ++i;
    }
    return i;
}

}  // namespace tk::win32
