// The region engine on its own, on the headless desktop: an application with no start-up
// form, a plain mascot-like form to display slots on, and pictures written as real files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "region/picture_holder.h"
#include "region/picture_to_region.h"
#include "region/region_display.h"
#include "region/region_state.h"
#include "region/region_store.h"
#include "tests/support/bmp.h"
#include "toolkit/headless/headless_backend.h"
#include "toolkit/paths.h"

namespace rgn_test {

// A borderless form like the mascot window.
class ShapedForm : public tk::Form {
  public:
    ShapedForm() : tk::Form("Form1") { setBorderStyle(tk::BorderStyle::None); }
};

inline constexpr tk::Pixel kKey = tk::rgb(255, 0, 255);
inline constexpr tk::Pixel kInk = tk::rgb(20, 40, 200);

class RgnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("pakilo-rgn-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        hl_ = std::make_unique<tk::headless::HeadlessBackend>(tk::FromNativePath(dir_), "PAKILO");
        app_ = std::make_unique<tk::Application>(*hl_);
        regions_ = std::make_unique<pakilo::RegionState>();
    }
    void TearDown() override {
        app_.reset();
        hl_.reset();
        regions_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Runs program code as an event does, so that ending the program stops it there.
    void run(const std::function<void()>& f) { app_->dispatch(f); }

    // Writes a 24-bit BMP and gives back its path as the program spells it.
    std::string bmp(const std::string& name, const tk::Image& img) {
        return file(name, testsupport::EncodeBmp24(img));
    }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return tk::FromNativePath(dir_ / name);
    }
    // Converts a picture file into the next slot.
    int32_t make(const std::string& path) {
        int32_t slot = -1;
        run([&] { slot = pakilo::MakeRGNData(path, 0); });
        return slot;
    }

    pakilo::frm_RGN_Picture& holder() { return tk::Ref<pakilo::frm_RGN_Picture>(); }
    std::vector<int16_t> elements() { return holder().pPicture.indices(); }
    ShapedForm& form() { return tk::Ref<ShapedForm>(); }
    void show(int32_t slot, bool paint = true) {
        run([&] { pakilo::ShowRGNPicture(slot, form(), paint); });
    }

    std::filesystem::path dir_;
    std::unique_ptr<tk::headless::HeadlessBackend> hl_;
    std::unique_ptr<tk::Application> app_;
    // The region engine's state, as the program state would hold it.
    std::unique_ptr<pakilo::RegionState> regions_;
};

// The rectangles of a record, as stored.
inline std::vector<tk::Rect> RectsOf(const pakilo::RegionRecord& r) {
    std::vector<tk::Rect> out;
    for (uint32_t i = 0; i < r.nCount() && i < pakilo::RegionRecord::kMaxRects; ++i) {
        const size_t at = 32 + 16 * static_cast<size_t>(i);
        out.push_back({static_cast<int32_t>(r.field(at)), static_cast<int32_t>(r.field(at + 4)),
                       static_cast<int32_t>(r.field(at + 8)),
                       static_cast<int32_t>(r.field(at + 12))});
    }
    return out;
}

inline bool AllZero(const pakilo::RegionRecord& r) {
    for (uint8_t b : r.bytes) {
        if (b != 0) return false;
    }
    return true;
}

}  // namespace rgn_test
