// The caption checks every backend's test program runs: each includes this once, after it
// has defined, in its own anonymous namespace, `g_backend` (its backend, set in main) and
// `measure` (its measure of one control, see fit::Measured).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/contract/fit_captions.h"

namespace {

// A form whose boxes are too small for their captions, across and down.
class Tiny : public tk::Form {
  public:
    Tiny() : tk::Form("Tiny") {
        setCaption("tiny");
        move(1500, 1500, 3000, 1500);
        small.setCaption("ﾊﾞｰｼﾞｮﾝ情報追記");
        small.move(120, 120, 600, 255);
        low.setCaption("起動時に画像の読み込み中ｳｨﾝﾄﾞｳを表示");
        low.move(120, 600, 1500, 90);
    }
    tk::Label small{*this, "small"};
    tk::CheckBox low{*this, "low"};
};

class CaptionFit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fit::PrepareProgramFolder(g_backend->programFolder(), g_backend->exeBaseName());
        app_ = new tk::Application(*g_backend);
        pakilo::StartProgram(*app_);
    }
    static tk::Application* app_;
};
tk::Application* CaptionFit::app_ = nullptr;

TEST_F(CaptionFit, EveryCaptionOfTheDialogsFits) {
    std::printf("twips per pixel %.2f\n", static_cast<double>(g_backend->twipsPerPixelY()));
    int forms = 0;
    fit::ForEachDialog(*app_, [&](tk::Form& f) {
        ++forms;
        for (const std::string& line : fit::Overflows(f, measure)) ADD_FAILURE() << line;
    });
    EXPECT_EQ(forms, 3);
}

// The check itself sees a caption that does not fit, across and down.
TEST_F(CaptionFit, ABoxTooSmallIsReported) {
    std::vector<std::string> bad;
    app_->dispatch([&] { bad = fit::Overflows(app_->ref<Tiny>(), measure); });
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_NE(bad[0].find("Tiny.small"), std::string::npos) << bad[0];
    EXPECT_NE(bad[1].find("Tiny.low"), std::string::npos) << bad[1];
}

}  // namespace
