// What the toolkit contract suite needs from a backend's test driver. Each backend's
// contract test executable links the suite (contract_*.cpp) with one driver that defines
// MakeDriver(); the suite then states the same rules against that backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace contract {

class Driver {
  public:
    virtual ~Driver() = default;
    virtual tk::Backend& backend() = 0;
    // Lets the backend's own loop run: at least `ms` milliseconds of the backend's time
    // (virtual on the headless backend, real elsewhere).
    virtual void runFor(int ms) = 0;
    // The next popup menu is answered by choosing the item with this caption ("" dismisses).
    virtual void answerNextPopup(const std::string& caption) = 0;
    // Message boxes are dismissed with OK; their texts so far, in order.
    virtual std::vector<std::string> messageBoxes() = 0;
    // The user's own actions, through the backend's real widgets where it has them.
    virtual void userTypes(tk::TextBox& box, const std::string& newText, int32_t caret) = 0;
    virtual void userClicks(tk::CommandButton& button) = 0;
    virtual void userCloses(tk::Form& form) = 0;
    // Whether the backend's window for a form is on the screen.
    virtual bool windowShown(const tk::Form& form) = 0;
    // What the screen shows: a form window's title, a control's caption or text.
    virtual std::string shownTitle(const tk::Form& form) = 0;
    virtual std::string shownText(const tk::Control& control) = 0;
    // What an option button or check box shows: 0 clear, 1 ticked, 2 grey.
    virtual int32_t shownValue(const tk::Control& control) = 0;
    // The outline the window system holds for a form's window (nothing of the window
    // outside it is seen).
    virtual std::vector<tk::Rect> shownOutline(const tk::Form& form) = 0;
    // How often a form's persistent image reached the screen so far.
    virtual uint64_t presents(const tk::Form& form) = 0;
    // More of the user's actions: a click on an option button or check box, a pick of a
    // combo box's list entry.
    virtual void userClicks(tk::OptionButton& option) = 0;
    virtual void userClicks(tk::CheckBox& check) = 0;
    virtual void userPicks(tk::ComboBox& combo, int32_t index) = 0;
    // Opens the notification-area icon's menu as the user does and chooses the item of
    // this caption ("" dismisses the menu). Returns what the menu showed: the captions
    // joined by "|" ("-" for a separator), a ticked item with "✓" in front; "" when no
    // icon is shown.
    virtual std::string userOpensTray(const std::string& choice) = 0;
};

// Defined by each backend's driver file.
std::unique_ptr<Driver> MakeDriver();

}  // namespace contract
