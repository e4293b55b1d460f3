#include "region/picture_holder.h"

#include "resources/resources.h"

namespace pakilo {

frm_RGN_Picture::frm_RGN_Picture() : tk::Form("frm_RGN_Picture") {
    setShowInTaskbar(false);
    pWPicture.setBorder(false);
    pWPicture.setAutoSize(true);
    // Transparent parts of a picture show the surface's background, the menu colour.
    pWPicture.setBackColor(tk::SystemColor(4));
    tk::ImageBox& builtIn = pPicture.add(0);
    builtIn.move(0, 0, 645, 480);
    builtIn.setPicture(tk::MakePicture(BuiltInPicture()));
}

}  // namespace pakilo
