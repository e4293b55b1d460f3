// A whole program on the headless backend, in a temporary program folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/load_picture_set.h"
#include "app/mascot_window.h"
#include "app/program.h"
#include "tests/support/bmp.h"
#include "toolkit/headless/headless_backend.h"
#include "toolkit/paths.h"

namespace testsupport {

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("pakilo-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "PAKILO");
        root_ = dir_ / "PAKILO";
    }
    void TearDown() override {
        app_.reset();
        hl_.reset();
        pakilo::ReleaseProgramState();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The program folder as the program spells it.
    std::string programFolder() const { return tk::FromNativePath(root_); }
    // A path below the program folder, written with "\" as the program writes them.
    std::filesystem::path path(std::string rel) const {
        for (char& c : rel) {
            if (c == '\\') c = '/';
        }
        return (root_ / rel).lexically_normal();
    }

    void writeFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(path(rel).parent_path());
        std::ofstream(path(rel), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // An INI file from lines; written with CRLF line ends.
    void writeIni(const std::string& rel, const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        writeFile(rel, std::vector<uint8_t>(text.begin(), text.end()));
    }
    void writePicture(const std::string& rel, const tk::Image& img) {
        writeFile(rel, EncodeBmp24(img));
    }
    // A small opaque figure on the key colour, w x h.
    void writeFigure(const std::string& rel, int32_t w = 8, int32_t h = 6) {
        tk::Image img(w, h, tk::rgb(255, 0, 255));
        for (int32_t y = 1; y < h - 1; ++y)
            for (int32_t x = 1; x < w - 1; ++x) img.at(x, y) = tk::rgb(20, 40, 200);
        writePicture(rel, img);
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(path(rel)); }
    std::string readFile(const std::string& rel) const {
        std::ifstream in(path(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Makes the desktop and the program, without starting it.
    tk::headless::HeadlessBackend& desktop() {
        if (!hl_) {
            hl_ = std::make_unique<tk::headless::HeadlessBackend>(programFolder(), "PAKILO");
            app_ = std::make_unique<tk::Application>(*hl_);
        }
        return *hl_;
    }
    void start() {
        desktop();
        pakilo::StartProgram(*app_);
    }
    tk::Application& app() { return *app_; }
    bool ended() const { return app_ && app_->ended(); }
    pakilo::Form1& form1() { return tk::Ref<pakilo::Form1>(); }
    // Reloads the picture set from a folder (full path, ending with "\") as the settings
    // dialog does: the mascot's file list goes there, and the load takes what it lists.
    void loadPictureSet(const std::string& folder) {
        app().dispatch(
            [this, folder] { pakilo::LoadPictureSet(folder, form1().ListPictures(folder), true); });
    }

    std::filesystem::path dir_;
    std::filesystem::path root_;
    std::unique_ptr<tk::headless::HeadlessBackend> hl_;
    std::unique_ptr<tk::Application> app_;
};

}  // namespace testsupport
