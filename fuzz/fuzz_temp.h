// A scratch folder per fuzz process, in memory where the system has it: every input is
// written to files there, so the disk is not worn and runs in parallel do not meet.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        if (const char* t = std::getenv("PAKILO_FUZZ_TMP")) base = t;
        std::string pattern = base + "/pakilo-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        const std::filesystem::path made = pattern;
        // The folder goes when the process ends normally; a crash leaves it for inspection.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

inline void WriteBytes(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) ||
        std::fclose(f) != 0) {
        std::perror(file.c_str());
        std::abort();
    }
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::vector<uint8_t> out;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        std::perror(file.c_str());
        std::abort();
    }
    uint8_t buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Everything in the scratch folder except the given files: a write that strays shows here.
inline size_t StrayFiles(const std::vector<std::filesystem::path>& expected) {
    size_t stray = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ScratchFolder(), ec)) {
        bool known = false;
        for (const auto& x : expected) known = known || e.path() == x;
        if (!known) ++stray;
    }
    return stray;
}

}  // namespace fuzz
