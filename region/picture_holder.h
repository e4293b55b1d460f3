// The picture holder: a form that is never shown, holding the scan surface and the
// picture of every slot.
#pragma once

#include "toolkit/toolkit.h"

namespace pakilo {

class frm_RGN_Picture : public tk::Form {
  public:
    frm_RGN_Picture();
    // The scan surface: a picture of the set is loaded here to be turned into a region.
    tk::PictureBox pWPicture{*this, "pWPicture"};
    // Element kBuiltInSlot is the built-in picture; kFirstPictureSlot + k the k-th picture
    // of the loaded set (region/region_store.h).
    tk::ControlArray<tk::ImageBox> pPicture{*this, "pPicture"};
};

}  // namespace pakilo
