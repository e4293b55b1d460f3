// File and folder lists, matched and ordered the same way on every platform so that a
// picture set shows its frames in one order wherever it runs.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "toolkit/file_guard.h"
#include "toolkit/file_stream.h"
#include "toolkit/files.h"
#include "toolkit/paths.h"

namespace tk {

namespace fs = std::filesystem;

namespace {

// Only a to z change, so 0x61 becomes 0x41. Bytes from 0x80 up pass through, which lets callers
// fold UTF-8 text one byte at a time without damaging a longer sequence.
unsigned char foldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Length of the UTF-8 sequence that starts at text[i]; a stray byte counts as one.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    // Stray continuation bytes, 0x80 to 0xBF, match no branch and keep length 1. A lead of 0xF8 or
    // more falls into the three-byte branch and is turned back to 1 by the check below.
    if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // The size test has to come before the loop, which reads text[i + k] with no bounds check of
    // its own.
    if (lead >= 0xF8 || i + length > text.size()) {
        return 1;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

// Case is ignored only between two single bytes. Longer sequences must be identical, so "é" and
// "É" stay different.
bool sameCharacter(std::string_view a, std::string_view b) {
    if (a.size() == 1 && b.size() == 1) {
        return foldAscii(static_cast<unsigned char>(a[0])) ==
               foldAscii(static_cast<unsigned char>(b[0]));
    }
    return a == b;
}

std::vector<std::string_view> splitPatterns(std::string_view patterns) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // The test is <= so that the last piece also ends the loop: for "*.BMP; *.GIF" (12 bytes)
    // start goes 0, 6, 13. Empty pieces are dropped, and the views returned point into patterns,
    // which must outlive them.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) {
            end = patterns.size();
        }
        std::string_view one = patterns.substr(start, end - start);
        while (!one.empty() && one.front() == ' ') {
            one.remove_prefix(1);
        }
        while (!one.empty() && one.back() == ' ') {
            one.remove_suffix(1);
        }
        if (!one.empty()) {
            out.push_back(one);
        }
        start = end + 1;
    }
    return out;
}

std::string nameOf(const fs::path& p) {
    return FromNativePath(p.filename());
}

template <typename Keep>
std::vector<std::string> listFolder(std::string_view folder, Status* status, Keep keep) {
    if (status != nullptr) {
        *status = Status::success();
    }
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(ToNativePath(folder), ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        // Each entry has its own error code: an entry that cannot be examined is judged by keep
        // alone and does not end the walk, as an error in ec does.
        std::error_code entryError;
        // A name that cannot be joined to its folder as one name is no file of this folder.
        if (IsPlainName(nameOf(it->path())) && keep(*it, entryError)) {
            names.push_back(nameOf(it->path()));
        }
        it.increment(ec);
    }
    // A walk that breaks off half-way gives up the names already found, so the caller gets a
    // complete list or an empty one.
    if (ec) {
        if (status != nullptr) {
            *status = Status::failure("フォルダー" + detail::quotedName(folder) +
                                      "の中を一覧できません。" + detail::errorText(ec) + "。");
        }
        names.clear();
        return names;
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ListOrderLess(a, b); });
    return names;
}

}  // namespace

// Greedy matching that goes back only to the last "*". With "a.b.bmp" and "*.BMP", the star first
// takes "a", ".b" then matches but "." fails against "M", so the star grows to "a.b" and ".bmp"
// fits to the end.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") {
        return true;  // as on Windows, where "*.*" also takes names without a dot
    }
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string_view::npos;  // position after the last "*" seen
    size_t starN = 0;                       // where that "*" started matching in name
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        const size_t nLen = sequenceLength(name, n);
        if (p < pattern.size()) {
            const size_t pLen = sequenceLength(pattern, p);
            // "?" is one byte in the pattern but steps over a whole sequence in the name, for
            // example the three bytes of "あ".
            if (pattern[p] == '?' || sameCharacter(name.substr(n, nLen), pattern.substr(p, pLen))) {
                n += nLen;
                p += pLen;
                continue;
            }
        }
        if (starP == std::string_view::npos) {
            return false;
        }
        // Let the last "*" swallow one more character and try again from there.
        starN += sequenceLength(name, starN);
        n = starN;
        p = starP;
    }
    // The name is used up, so whatever is left of the pattern must be stars, which can match
    // nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// Letters fold upward, so "ab" comes before "a_" (0x42 against 0x5F). When one folded name begins
// the other, the shorter comes first.
bool ListOrderLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = foldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = foldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Reached only when the folded names are equal: "A.BMP" goes before "a.bmp". Without this step
    // the two would tie and std::sort could leave them in either order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view patterns,
                                   Status* status) {
    const std::vector<std::string_view> globs = splitPatterns(patterns);
    return listFolder(
        folder, status, [&globs](const fs::directory_entry& entry, std::error_code& ec) {
            // The type test follows symbolic links, so a link to a plain file is listed. It also
            // runs before the name is converted and matched.
            if (!entry.is_regular_file(ec)) {
                return false;
            }
            const std::string name = nameOf(entry.path());
            return std::any_of(globs.begin(), globs.end(),
                               [&](std::string_view g) { return MatchesPattern(name, g); });
        });
}

std::vector<std::string> ListDirs(std::string_view folder, Status* status) {
    return listFolder(folder, status, [](const fs::directory_entry& entry, std::error_code& ec) {
        return entry.is_directory(ec);
    });
}

}  // namespace tk
