// The about box.
#pragma once

#include "toolkit/toolkit.h"

namespace pakilo {

class frm_Version : public tk::Form {
  public:
    frm_Version();
    tk::CommandButton Command1{*this, "Command1"};
    tk::ImageBox Image1{*this, "Image1"};
    tk::Label Label3{*this, "Label3"};
    tk::ControlArray<tk::Label> Label2{*this, "Label2"};
    tk::ControlArray<tk::Line> Line1{*this, "Line1"};
    tk::Label Label1{*this, "Label1"};
    // Holds the settings' VERINF text. When that is empty, Form_Load ends the window at Label1's
    // bottom edge, which leaves this label out of view.
    tk::Label Label4{*this, "Label4"};

  private:
    void Form_Load();
};

}  // namespace pakilo
