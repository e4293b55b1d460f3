#include "toolkit/paths.h"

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
