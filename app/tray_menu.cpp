#include "app/tray_menu.h"

#include "app/about_box.h"
#include "app/mascot_window.h"
#include "app/popup_menu.h"
#include "app/program.h"
#include "settings/settings_dialog.h"

namespace pakilo {

namespace {
// What a click on the mascot does after its popup menu: the open dialog comes to the front.
void focusOpenDialog() {
    tk::Application& app = tk::Application::current();
    if (Program().ActiveDialog == 1 && app.isLoaded<Form2>()) {
        tk::Ref<Form2>().setFocus();
    } else if (Program().ActiveDialog == 2 && app.isLoaded<frm_Version>()) {
        tk::Ref<frm_Version>().setFocus();
    }
}

// The popup menu's item of the same name, chosen as the popup would have it: the popup is
// offered only while no dialog is open, so while one is, the dialog comes to the front
// instead.
void chooseFromPopup(tk::Menu frmMenu::*item) {
    if (Program().ActiveDialog == 0) {
        frmMenu& menu = tk::Ref<frmMenu>();
        tk::Menu& m = menu.*item;
        if (m.visible() && m.enabled() && m.Click) m.Click();
    }
    focusOpenDialog();
}
}  // namespace

frmTray::frmTray() : tk::Form("frmTray") {
    setCaption("PAKILO");
    setShowInTaskbar(false);
    mtray.setVisible(false);
    mtray.Opening = [this] { mtray_Opening(); };
    mShow.Click = [this] {
        Form1& mascot = tk::Ref<Form1>();
        Program().MascotHidden = !Program().MascotHidden;
        // The tick goes on while the mascot is hidden, so it comes back where it belongs.
        if (Program().MascotHidden) {
            mascot.hide();
        } else if (Program().ActiveDialog != 4) {
            mascot.show();
        }
        mShow.setCaption(Program().MascotHidden ? "表示" : "隠す");
    };
    mLogin.Click = [this] {
        const bool on = !tk::StartsWithSession();
        if (!tk::SetStartWithSession(on)) tk::MsgBox("ログイン時の起動を設定できませんでした。");
        mLogin.setChecked(tk::StartsWithSession());
    };
    mType.Click = [] { chooseFromPopup(&frmMenu::mType); };
    mver.Click = [] { chooseFromPopup(&frmMenu::mver); };
    // Ending is always offered: it is the way out when nothing else answers.
    mend.Click = [] {
        frmMenu& menu = tk::Ref<frmMenu>();
        if (menu.mend.Click) menu.mend.Click();
    };
}

void frmTray::mtray_Opening() {
    mShow.setCaption(Program().MascotHidden ? "表示" : "隠す");
    mLogin.setChecked(tk::StartsWithSession());
}

void ShowTrayIcon() {
    frmTray& tray = tk::Ref<frmTray>();
    tk::Application& app = tk::Application::current();
    if (app.isLoaded<frmMenu>() && !tk::Ref<frmMenu>().mType.visible()) HideTraySettingsItems();
    tray.mtray_Opening();
    (void)tk::ShowTrayIcon(tray, tray.mtray, AppIcon(), "PAKILO");
}

void HideTraySettingsItems() {
    if (!tk::Application::current().isLoaded<frmTray>()) return;
    frmTray& tray = tk::Ref<frmTray>();
    tray.mType.setVisible(false);
    tray.sep102.setVisible(false);
}

}  // namespace pakilo
