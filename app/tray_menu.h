// The notification-area icon and its menu: a way back to the mascot when it is hidden
// behind something, off the screen or out of reach of the mouse. The menu offers the popup
// menu's own items, through the popup's own handlers, and two of its own: hiding and
// showing the mascot, and starting the program with the user's session.
#pragma once

#include "toolkit/toolkit.h"

namespace pakilo {

class frmTray : public tk::Form {
  public:
    frmTray();
    tk::Menu mtray{*this, "mtray", "mtray"};
    tk::Menu mShow{*this, "mShow", "隠す", &mtray};
    tk::Menu mLogin{*this, "mLogin", "ログイン時に起動", &mtray};
    tk::Menu sep101{*this, "sep101", "-", &mtray};
    tk::Menu mType{*this, "mType", "設定", &mtray};
    tk::Menu sep102{*this, "sep102", "-", &mtray};
    tk::Menu mver{*this, "mver", "バージョン情報", &mtray};
    tk::Menu sep103{*this, "sep103", "-", &mtray};
    tk::Menu mend{*this, "mend", "終了", &mtray};

    // Brings the captions and the tick up to date: the mascot shown or hidden, the session
    // entry as it exists on the disk, the settings item as the popup menu has it.
    void mtray_Opening();
};

// Puts the program's icon in the notification area, when the desktop has one.
void ShowTrayIcon();
// The popup menu's settings item and its separator are hidden: the icon's menu follows.
void HideTraySettingsItems();

}  // namespace pakilo
