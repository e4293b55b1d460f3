/*
 * Converts paths between the program's backslash form and the host's own, and joins, trims and
 * compares path text. Program paths are plain UTF-8 strings that become a std::filesystem::path
 * through ToNativePath and return through FromNativePath. Trimming and prefix matching step
 * through the text with DecodeUtf8, so a character of several bytes is never split. The functions
 * keep no state between calls, apart from a locale created once for case mapping outside Windows.
 */
#include "toolkit/paths.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

#include "toolkit/cp932.h"

namespace tk {

namespace {

// Outside Windows "/" does not count here, so joining "a/" and "b" gives "a/\b"; ToNativePath
// treats both signs as separators and folds that run into "a/b".
bool isProgramSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '\\';
#endif
}

}  // namespace

std::filesystem::path ToNativePath(std::string_view programPath) {
#ifdef _WIN32
    // The char8_t text makes the path constructor read the bytes as UTF-8; from plain char it
    // would use the Windows code page.
    std::u8string text(programPath.size(), u8'\0');
    for (size_t i = 0; i < programPath.size(); ++i) {
        text[i] = static_cast<char8_t>(programPath[i]);
    }
    return std::filesystem::path(text);
#else
    std::string native;
    native.reserve(programPath.size());
    for (char c : programPath) {
        if (c == '\\' || c == '/') {
            if (!native.empty() && native.back() == '/') {
                continue;  // "\a\\b" is the same folder as "\a\b"
            }
            native.push_back('/');
        } else {
            native.push_back(c);
        }
    }
    return std::filesystem::path(native);
#endif
}

std::string FromNativePath(const std::filesystem::path& native) {
#ifdef _WIN32
    const std::u8string utf8 = native.u8string();
    std::string text(utf8.size(), '\0');
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = static_cast<char>(utf8[i]);
        text[i] = c == '/' ? '\\' : c;
    }
    return text;
#else
    std::string text = native.string();
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
#endif
}

std::string DisplayPath(std::string_view programPath) {
#ifdef _WIN32
    return std::string(programPath);
#else
    return ToNativePath(programPath).string();
#endif
}

std::string JoinProgramPath(std::string_view folder, std::string_view name) {
    // Without a folder the name is returned as it is, leading separators included; this test also
    // keeps back() below off an empty string.
    if (folder.empty()) {
        return std::string(name);
    }
    std::string joined(folder);
    if (!isProgramSeparator(joined.back())) {
        joined.push_back('\\');
    }
    size_t skip = 0;
    while (skip < name.size() && isProgramSeparator(name[skip])) {
        ++skip;
    }
    joined.append(name.substr(skip));
    return joined;
}

}  // namespace tk

namespace tk {

std::string AsFolderPath(std::string_view folder) {
    std::string path(folder);
    // An empty folder stays empty, since a lone "\" would mean the root.
    if (!path.empty() && !isProgramSeparator(path.back())) path.push_back('\\');
    return path;
}

namespace {

// Start of every character of a UTF-8 text, and its end.
std::vector<size_t> charStarts(std::string_view utf8) {
    std::vector<size_t> at;
    for (size_t i = 0; i < utf8.size();) {
        at.push_back(i);
        char32_t c = 0;
        const size_t len = DecodeUtf8(utf8, i, c);
        // A byte that does not decode counts as one character, which also keeps the loop moving.
        i += len == 0 ? 1 : len;
    }
    at.push_back(utf8.size());
    return at;
}

// The upper-case partner of a letter when the two map to each other, the character itself
// otherwise.
char32_t upperForComparison(char32_t c) {
    // The round trip back to lower case keeps one-way mappings apart: dotless "ı" may map to "I",
    // but "I" maps to "i", so "ı" stays itself.
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
#ifdef _WIN32
    if (c > 0xFFFF) return c;
    const auto map = [](DWORD how, wchar_t w) {
        wchar_t out = w;
        return LCMapStringW(LOCALE_INVARIANT, how, &w, 1, &out, 1) == 1 ? out : w;
    };
    const wchar_t w = static_cast<wchar_t>(c);
    const wchar_t upper = map(LCMAP_UPPERCASE, w);
    return upper != w && map(LCMAP_LOWERCASE, upper) == w ? upper : w;
#else
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    // Without the locale, only ASCII letters compare regardless of case.
    if (utf8 == locale_t{}) return c;
    const wint_t upper = towupper_l(static_cast<wint_t>(c), utf8);
    if (upper != static_cast<wint_t>(c) && towlower_l(upper, utf8) == static_cast<wint_t>(c)) {
        return static_cast<char32_t>(upper);
    }
    return c;
#endif
}

}  // namespace

std::string DropChars(std::string_view utf8, size_t front, size_t back) {
    const std::vector<size_t> at = charStarts(utf8);
    const size_t count = at.size() - 1;
    // Keeps count - back from wrapping below zero. For "aéb" with one dropped at each end, the
    // starts are 0, 1, 3, 4, so bytes 1 to 3, "é", remain.
    if (count <= front + back) return {};
    return std::string(utf8.substr(at[front], at[count - back] - at[front]));
}

// The result counts bytes of path, not of prefix, as the two cases of a letter can differ in
// length. An empty prefix gives 0, and a match may end inside a folder name: "\ab" with "\a" gives
// 2.
size_t PrefixLengthIgnoringCase(std::string_view path, std::string_view prefix) {
    size_t i = 0;
    size_t j = 0;
    while (j < prefix.size()) {
        if (i >= path.size()) return std::string_view::npos;
        char32_t a = 0;
        char32_t b = 0;
        const size_t la = DecodeUtf8(path, i, a);
        const size_t lb = DecodeUtf8(prefix, j, b);
        if (la == 0 || lb == 0) {
            // Bytes that are no character compare as they are.
            if (path[i] != prefix[j]) return std::string_view::npos;
            ++i;
            ++j;
            continue;
        }
        if (upperForComparison(a) != upperForComparison(b)) return std::string_view::npos;
        i += la;
        j += lb;
    }
    return i;
}

}  // namespace tk
