#include "toolkit/paths.h"

#include <vector>

#include "toolkit/cp932.h"

namespace tk {

namespace {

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
        i += len == 0 ? 1 : len;
    }
    at.push_back(utf8.size());
    return at;
}

// The upper-case partner of a letter the file system folds; other characters unchanged.
char32_t upperForComparison(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1: à..þ
    if (c == 0xFF) return 0x178;                               // ÿ, whose partner is Ÿ
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower, except the shifted runs
        // Ĺ..Ň (odd upper) and Ź..Ž (odd upper); ı, ĸ, ŉ and ſ have no partner here.
        const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (shifted) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek α..ω, not ς
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic а..я
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;                // Cyrillic ѐ..џ
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;              // full-width ａ..ｚ
    return c;
}

}  // namespace

std::string DropChars(std::string_view utf8, size_t front, size_t back) {
    const std::vector<size_t> at = charStarts(utf8);
    const size_t count = at.size() - 1;
    if (count <= front + back) return {};
    return std::string(utf8.substr(at[front], at[count - back] - at[front]));
}

bool StartsWithIgnoringCase(std::string_view path, std::string_view prefix) {
    size_t i = 0;
    size_t j = 0;
    while (j < prefix.size()) {
        if (i >= path.size()) return false;
        char32_t a = 0;
        char32_t b = 0;
        const size_t la = DecodeUtf8(path, i, a);
        const size_t lb = DecodeUtf8(prefix, j, b);
        if (la == 0 || lb == 0) {
            // Bytes that are no character compare as they are.
            if (path[i] != prefix[j]) return false;
            ++i;
            ++j;
            continue;
        }
        if (la != lb || upperForComparison(a) != upperForComparison(b)) return false;
        i += la;
        j += lb;
    }
    return true;
}

}  // namespace tk
