// The menu form: never shown; it holds the mascot's popup menu.
#pragma once

#include "toolkit/toolkit.h"

namespace pakilo {

class frmMenu : public tk::Form {
  public:
    frmMenu();
    tk::Menu mpop{*this, "mpop", "mpop"};
    tk::Menu mType{*this, "mType", "設定", &mpop};
    tk::Menu sep002{*this, "sep002", "-", &mpop};
    tk::Menu mver{*this, "mver", "バージョン情報", &mpop};
    tk::Menu sep001{*this, "sep001", "-", &mpop};
    tk::Menu mend{*this, "mend", "終了", &mpop};
};

// Hides "設定" and the separator below it; nothing shows them again while the program runs.
void HideSettingsMenuItems();

}  // namespace pakilo
