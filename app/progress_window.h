// The progress window of a picture set load.
#pragma once

#include "toolkit/toolkit.h"

namespace pakilo {

class Form3 : public tk::Form {
  public:
    Form3();
    tk::Label Label1{*this, "Label1"};
    tk::Label Label2{*this, "Label2"};  // the progress bar
};

}  // namespace pakilo
