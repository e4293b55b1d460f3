/*
 * Lays out a caption above a coloured bar and centres the window on the screen when it loads.
 * LoadPictures then updates the caption and widens Label2 from 0 to the width set here.
 */
#include "app/progress_window.h"

#include "app/program.h"

namespace pakilo {

Form3::Form3() : tk::Form("Form3") {
    setCaption("PAKILO");
    setBorderStyle(tk::BorderStyle::FixedSingle);
    setShowInTaskbar(false);
    setDesignClientSize(3405, 735);
    setIcon(AppIcon());
    Label1.move(120, 120, 3135, 255);
    Label1.setAlignment(tk::Align::Center);
    Label1.setCaption("画像読み込み中（0/0）");
    Label2.move(120, 360, 3135, 255);
    Label2.setTransparent(false);
    Label2.setBackColor(tk::fromBgr(0x00C00000));
    Load = [this] {
        const tk::ScreenInfo s = tk::Screen();
        move((s.width - width()) / 2, (s.height - height()) / 2);
    };
}

}  // namespace pakilo
