// CP932 through the system's own conversion functions.
#include "toolkit/cp932.h"

#include <windows.h>

#include <limits>
#include <string>

namespace tk {
namespace {

constexpr UINT kCp932 = 932;

std::wstring toWide(UINT codePage, std::string_view bytes) {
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

std::string fromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const int inLen = static_cast<int>(wide.size());
    // Without best-fit, a character the code page cannot hold exactly becomes "?".
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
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

}  // namespace

std::string ToCp932(std::string_view utf8) {
    return fromWide(kCp932, toWide(CP_UTF8, utf8));
}

std::string FromCp932(std::string_view bytes) {
    return fromWide(CP_UTF8, toWide(kCp932, bytes));
}

}  // namespace tk
