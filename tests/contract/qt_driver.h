// The contract suite's driver for the Qt backend, shared with the Qt backend's own tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "tests/contract/contract_driver.h"
#include "toolkit/qt/qt_backend.h"

class QTimer;

namespace contract {

class QtDriver final : public Driver {
  public:
    QtDriver();
    ~QtDriver() override;
    tk::Backend& backend() override { return backend_; }
    tk::qt::QtBackend& qt() { return backend_; }
    void runFor(int ms) override;
    void answerNextPopup(const std::string& caption) override;
    std::vector<std::string> messageBoxes() override { return boxes_; }
    void userTypes(tk::TextBox& box, const std::string& newText, int32_t caret) override;
    void userClicks(tk::CommandButton& button) override;
    void userCloses(tk::Form& form) override;
    bool windowShown(const tk::Form& form) override;
    std::string shownTitle(const tk::Form& form) override;
    std::string shownText(const tk::Control& control) override;
    int32_t shownValue(const tk::Control& control) override;
    std::vector<tk::Rect> shownOutline(const tk::Form& form) override;
    uint64_t presents(const tk::Form& form) override;
    void userClicks(tk::OptionButton& option) override;
    void userClicks(tk::CheckBox& check) override;
    void userPicks(tk::ComboBox& combo, int32_t index) override;
    std::string userOpensTray(const std::string& choice) override;
    // Runs the loop until `done` holds or `ms` milliseconds passed; whether it held.
    bool runUntil(const std::function<bool()>& done, int ms);

  private:
    void answerModals();

    // The backend needs the application before it is made; test listing needs neither.
    struct AppFirst {
        AppFirst();
    } appFirst_;
    tk::qt::QtBackend backend_;
    QTimer* watcher_ = nullptr;
    std::deque<std::string> popupAnswers_;
    std::vector<std::string> boxes_;
};

}  // namespace contract
