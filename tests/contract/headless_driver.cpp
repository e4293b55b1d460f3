// The contract suite's driver for the headless backend.
#include "tests/contract/contract_driver.h"
#include "toolkit/headless/headless_backend.h"

namespace contract {

namespace {
// Each override forwards to the one backend held by value, so simulated user actions and the
// readings taken afterwards meet in the same state. The reference from backend() is valid only
// while the driver lives.
class HeadlessDriver final : public Driver {
  public:
    HeadlessDriver() : hl_("\\tmp\\contract", "PAKILO") {}
    tk::Backend& backend() override { return hl_; }
    // The cast makes a negative ms wrap to a huge count, so pass zero or more.
    void runFor(int ms) override { hl_.advance(static_cast<uint64_t>(ms)); }
    void answerNextPopup(const std::string& caption) override { hl_.queuePopupChoice(caption); }
    std::vector<std::string> messageBoxes() override { return hl_.messages(); }
    // The text is the box's whole content after the edit: turning "50" into "5a0" passes "5a0",
    // not "a".
    void userTypes(tk::TextBox& box, const std::string& text, int32_t caret) override {
        hl_.type(box, text, caret);
    }
    void userClicks(tk::CommandButton& b) override { hl_.click(b); }
    void userCloses(tk::Form& f) override { hl_.close(f); }
    bool windowShown(const tk::Form& f) override { return hl_.isShownOnDesktop(f); }
    std::string shownTitle(const tk::Form& f) override { return hl_.titleOf(f); }
    std::string shownText(const tk::Control& c) override { return hl_.textOf(c); }
    int32_t shownValue(const tk::Control& c) override { return hl_.valueOf(c); }
    std::vector<tk::Rect> shownOutline(const tk::Form& f) override { return hl_.shapeOf(f); }
    uint64_t presents(const tk::Form& f) override { return hl_.imageUpdates(f); }
    // The argument's static type picks the overload, so callers pass the concrete control, not a
    // tk::Control reference.
    void userClicks(tk::OptionButton& o) override { hl_.choose(o); }
    void userClicks(tk::CheckBox& c) override { hl_.toggle(c); }
    void userPicks(tk::ComboBox& c, int32_t index) override { hl_.pick(c, index); }
    std::string userOpensTray(const std::string& choice) override {
        return hl_.openTrayMenu(choice);
    }

  private:
    tk::headless::HeadlessBackend hl_;
};
}  // namespace

// Defined outside the unnamed namespace so other files can link to it; every call gives the caller
// a new driver with its own backend.
std::unique_ptr<Driver> MakeDriver() {
    return std::make_unique<HeadlessDriver>();
}

}  // namespace contract
