/*
 * Wires the menu items to the settings and version forms and to the program's end, and lets the
 * settings item be hidden here and in the tray menu together.
 */
#include "app/popup_menu.h"

#include "app/about_box.h"
#include "app/tray_menu.h"
#include "settings/settings_dialog.h"

namespace pakilo {

frmMenu::frmMenu() : tk::Form("frmMenu") {
    setCaption("Form1");
    setBorderStyle(tk::BorderStyle::FixedSingle);
    setShowInTaskbar(false);
    move(5490, 9570, 1725, 75);
    mpop.setVisible(false);
    mType.Click = [] { tk::Ref<Form2>().show(); };
    mver.Click = [] { tk::Ref<frm_Version>().show(); };
    mend.Click = [this] {
        tk::Application::current().unload(*this);
        tk::End();
    };
    // Whatever unloads the menu form ends the program.
    QueryUnload = [](bool&, tk::UnloadMode) { tk::End(); };
}

void HideSettingsMenuItems() {
    frmMenu& menu = tk::Ref<frmMenu>();
    menu.mType.setVisible(false);
    menu.sep002.setVisible(false);
    // This does nothing while the tray form is not loaded; ShowTrayIcon checks mType's visibility
    // itself later.
    HideTraySettingsItems();
}

}  // namespace pakilo
