// Names a picture folder's listing may hold and the paths built from them: whatever the
// bytes of a name, one that passes as a plain name stays inside its folder when joined to
// it, and one that would climb out, or holds a separator of either system, never passes.
//
// Input: the bytes of one file name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "toolkit/file_guard.h"
#include "toolkit/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (name.find('\0') != std::string::npos) return 0;  // no file system name holds one
    const std::string folder = tk::FromNativePath(fuzz::ScratchFolder());
    const std::string joined = folder + "\\" + name;
    const bool plain = tk::IsPlainName(name);
    const bool separator = name.find_first_of("\\/") != std::string::npos;
    FUZZ_CHECK(!(plain && separator), "a name with a separator passed as plain");
    FUZZ_CHECK(!(plain && (name == "." || name == ".." || name.empty())),
               "a dot name passed as plain");
    // Nothing of that name exists, so only the text decides where it leads.
    if (plain) {
        FUZZ_CHECK(tk::ResolvesInside(folder, joined), "a plain name led out of its folder");
    }
    const std::filesystem::path lexical = tk::ToNativePath(joined).lexically_normal();
    const auto rel = lexical.lexically_relative(fuzz::ScratchFolder());
    const bool climbs = rel.empty() || *rel.begin() == "..";
    if (climbs) {
        FUZZ_CHECK(!tk::ResolvesInside(folder, joined), "a climbing path counted as inside");
    }
    return 0;
}
