// A folder of its own for each test, under the system's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "toolkit/paths.h"

namespace fixtures {

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("pakilo_") + info->test_suite_name() + "_" + info->name();
        for (char& ch : name) {
            if (ch == '/' || ch == '\\') {
                ch = '_';
            }
        }
        // A random part keeps two builds' runs of the same test (Linux, sanitizers, Wine) apart.
        name += "_" + std::to_string(std::random_device{}());
        native_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(native_);
        std::filesystem::create_directories(native_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(native_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& native() const { return native_; }
    // A program-form path ("\" separators) of a name inside the folder.
    std::string path(const std::string& name) const {
        return tk::JoinProgramPath(tk::FromNativePath(native_), name);
    }
    // The native path of a name inside the folder, UTF-8 names included.
    std::filesystem::path nativeOf(const std::string& name) const {
        return tk::ToNativePath(path(name));
    }

  private:
    std::filesystem::path native_;
};

}  // namespace fixtures
