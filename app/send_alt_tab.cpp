/*
 * Presses Alt, then Tab, handles pending events, and releases Tab before Alt, so that Alt is held
 * throughout.
 */
#include "app/send_alt_tab.h"

#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
constexpr uint8_t kVkMenu = 0x12;
constexpr uint8_t kVkTab = 0x09;
}  // namespace

void SendAltTab() {
    tk::KeybdEvent(kVkMenu, false);
    tk::KeybdEvent(kVkTab, false);
    tk::DoEvents();
    tk::KeybdEvent(kVkTab, true);
    tk::KeybdEvent(kVkMenu, true);
}

}  // namespace pakilo
