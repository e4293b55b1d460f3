// A picture set's INI file, whatever it holds, read and written as the program does: one
// key written must read back as the platform would give it, and every other line stays.
//
// Input: three length bytes (section, key, value), those three texts, then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "toolkit/cp932.h"
#include "toolkit/profile.h"

namespace {

bool Printable(std::string_view s, std::string_view banned) {
    return std::all_of(s.begin(), s.end(), [&](char c) {
        return c >= 0x20 && c <= 0x7E && banned.find(c) == std::string_view::npos;
    });
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// What the platform reads back for key=value written as one line of plain ASCII.
std::string ReadBackOf(std::string_view value) {
    std::string_view v = TrimSpaces(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

bool HasLeadBytes(const std::vector<uint8_t>& b) {
    return std::any_of(b.begin(), b.end(), [](uint8_t c) { return c >= 0x80; });
}

// Outside the one line written, the file is what it was: the bytes that differ between the
// old and the new file are, on the old side, at most one line and its line end.
void CheckOtherLinesKept(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    size_t prefix = 0;
    const size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    std::string_view removed(reinterpret_cast<const char*>(before.data()) + prefix,
                             before.size() - prefix - suffix);
    if (removed.ends_with("\r\n")) {
        removed.remove_suffix(2);
    } else if (removed.ends_with('\n') || removed.ends_with('\r')) {
        removed.remove_suffix(1);
    }
    FUZZ_CHECK(removed.find_first_of("\r\n") == std::string_view::npos,
               "the write changed more than the key's line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    size_t at = 3;
    auto take = [&](size_t n) {
        n = std::min(n, size - at);
        std::string s(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        return s;
    };
    const std::string section = take(data[0]);
    const std::string key = take(data[1]);
    const std::string value = take(data[2]);
    const std::vector<uint8_t> content(data + at, data + size);

    const std::filesystem::path file = fuzz::ScratchFolder() / "PAKILO.ini";
    fuzz::WriteBytes(file, content.data(), content.size());

    const std::string before = tk::GetProfileString(section, key, file);
    FUZZ_CHECK(before.size() <= 3 * 510, "a value longer than the buffer");
    const tk::Status written = tk::WriteProfileString(section, key, value, file);
    if (!written.ok) {
        // Only a text the file's code page cannot hold is refused, and the file stays as it was.
        FUZZ_CHECK(!tk::FitsCp932(section) || !tk::FitsCp932(key) || !tk::FitsCp932(value),
                   written.reason.c_str());
        FUZZ_CHECK(fuzz::ReadBytes(file) == content, "a refused write changed the file");
        FUZZ_CHECK(fuzz::StrayFiles({file}) == 0, "a refused write left a temporary file");
        return 0;
    }
    FUZZ_CHECK(fuzz::StrayFiles({file}) == 0, "a temporary file was left behind");
    const std::vector<uint8_t> after = fuzz::ReadBytes(file);
    const std::string readBack = tk::GetProfileString(section, key, file);

    // Names and values that cannot change how the line written is parsed.
    const bool plain = Printable(section, "]") && Printable(key, "[]=") && Printable(value, "") &&
                       !TrimSpaces(key).empty();
    if (!plain) return 0;
    FUZZ_CHECK(readBack == ReadBackOf(value), "the value does not read back as written");
    if (!HasLeadBytes(content)) CheckOtherLinesKept(content, after);

    // Writing the same value again finds the line just written and leaves the file as it is.
    FUZZ_CHECK(tk::WriteProfileString(section, key, value, file).ok, "the second write failed");
    FUZZ_CHECK(fuzz::ReadBytes(file) == after, "writing the same value again changed the file");
    return 0;
}
